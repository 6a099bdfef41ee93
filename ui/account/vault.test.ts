import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { AccountClient } from './client';
import { APP_ID, Testbed } from './testing/accountTestbed';
import { sealText } from './crypto';
import {
  ALREADY_SET_UP,
  NOT_SET_UP,
  TOO_SHORT,
  UNUSABLE_KEY_SETTINGS,
  VAULT_RESET,
  WRONG_PASSPHRASE,
} from './vault';
import {
  deriveVaultKey,
  MAX_PBKDF2_ITERATIONS,
  MIN_PBKDF2_ITERATIONS,
  VAULT_CHECK_TEXT,
  vaultCheckAad,
} from './vaultKey';

const bed = new Testbed();
let client: AccountClient;

beforeAll(() => bed.start());
afterAll(() => bed.stop());
beforeEach(async () => {
  bed.reset();
  client = new AccountClient();
  await bed.initClient(client);
  await client.signIn();
});

// The same user signing in on a second computer, whose keychain starts empty (the fake has one item).
async function secondComputer(): Promise<AccountClient> {
  bed.keychain.clear();
  const other = new AccountClient();
  await bed.initClient(other);
  await other.signIn();
  return other;
}

describe('vault setup', () => {
  it('refuses 7 characters before any request', async () => {
    const before = bed.requests().length;
    await expect(client.setupPassphrase('seven77')).rejects.toThrow(TOO_SHORT);
    expect(bed.requests()).toHaveLength(before);
    expect(client.syncContext()).toBeNull();
  });

  it('with 8 characters creates the vault and hands a 32-byte key to the sync', async () => {
    expect(client.getState().vault).toBe('setup');
    expect(client.syncContext()).toBeNull();
    await client.setupPassphrase('eight888');
    const vault = bed.service.controls.vault()!;
    expect(vault.kdf).toEqual({ name: 'PBKDF2-SHA256', iterations: 600000 });
    expect(client.getState()).toMatchObject({ status: 'signed-in', vault: 'ready', offline: false });
    const context = client.syncContext()!;
    expect(context).toMatchObject({ userId: 'user-1', appId: APP_ID, vaultId: vault.id });
    expect(context.key).toHaveLength(32);
    expect(JSON.parse(bed.keychain.get(APP_ID)!)).toMatchObject({ vaultId: vault.id });
  });
});

describe('a second computer', () => {
  it('setup answered 409 locks; a wrong passphrase stores nothing; an NFKC-equal one unlocks', async () => {
    await client.setupPassphrase('caf\u00e9 cr\u00e8me');
    const other = await secondComputer();
    expect(other.getState().vault).toBe('locked');
    await expect(other.setupPassphrase('another passphrase')).rejects.toThrow(ALREADY_SET_UP);
    expect(other.getState().vault).toBe('locked');

    const itemBefore = bed.keychain.get(APP_ID);
    await expect(other.unlock('wrong')).rejects.toThrow(WRONG_PASSPHRASE);
    expect(other.syncContext()).toBeNull();
    expect(bed.keychain.get(APP_ID)).toBe(itemBefore);

    await other.unlock('cafe\u0301 cre\u0300me');
    expect(other.getState().vault).toBe('ready');
    expect(other.syncContext()!.key).toEqual(client.syncContext()!.key);
  });

  // A vault as another client (or a hostile service) may hold it; its check opens with the passphrase.
  async function putVault(iterations: number, passphrase: string): Promise<void> {
    const salt = 'c2FsdHNhbHRzYWx0c2FsdA';
    const key = await deriveVaultKey(passphrase, salt, Math.min(iterations, MIN_PBKDF2_ITERATIONS));
    const check = await sealText(key, VAULT_CHECK_TEXT, vaultCheckAad('user-1'));
    const body = JSON.stringify({ salt, kdf: { name: 'PBKDF2-SHA256', iterations }, check });
    const headers = { 'content-type': 'application/json' };
    const answer = await client.request('/api/vault', { method: 'PUT', body, headers });
    expect(answer.status).toBe(200);
  }

  it.each([1, MIN_PBKDF2_ITERATIONS - 1, MAX_PBKDF2_ITERATIONS + 1])(
    'unlock refuses a vault of %i iterations before deriving, and stores nothing',
    async (iterations) => {
      await putVault(iterations, 'eight888');
      const itemBefore = bed.keychain.get(APP_ID);
      await expect(client.unlock('eight888')).rejects.toThrow(UNUSABLE_KEY_SETTINGS);
      expect(client.syncContext()).toBeNull();
      expect(bed.keychain.get(APP_ID)).toBe(itemBefore);
    },
  );

  it('unlock accepts the lowest usable count', async () => {
    await putVault(MIN_PBKDF2_ITERATIONS, 'eight888');
    await client.unlock('eight888');
    expect(client.getState().vault).toBe('ready');
  });

  it('unlock without a vault on the service asks for setup', async () => {
    await expect(client.unlock('whatever')).rejects.toThrow(NOT_SET_UP);
    expect(client.getState().vault).toBe('setup');
  });
});

describe('forgetting the key', () => {
  it.each([
    ['the vault still exists: locked with the given message', false, 'locked', 'Check this.'],
    ['the vault was dropped: setup with the reset message', true, 'setup', VAULT_RESET],
  ])('%s', async (_name, dropped, vault, message) => {
    await client.setupPassphrase('eight888');
    if (dropped) bed.service.controls.dropVault();
    await client.vaultMismatch('Check this.');
    expect(client.getState()).toMatchObject({ vault, message });
    expect(client.syncContext()).toBeNull();
    expect(JSON.parse(bed.keychain.get(APP_ID)!).vaultKey).toBeUndefined();
  });
});

it.each(['setupPassphrase', 'unlock'] as const)('%s without a secret asks to sign in first', async (operation) => {
  await client.signOut();
  await expect(client[operation]('eight888')).rejects.toThrow('Sign in first.');
});
