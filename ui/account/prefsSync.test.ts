import { afterAll, beforeAll, beforeEach, expect, it, vi } from 'vitest';

import { AccountClient } from './client';
import { PREFS_VAULT_CHANGED } from './prefsSync';
import { APP_ID, Testbed } from './testing/accountTestbed';
import type { KeyValueStorage } from './types';

const bed = new Testbed();

beforeAll(() => bed.start());
afterAll(() => bed.stop());
beforeEach(() => bed.reset());

function memoryStorage(values: Record<string, string> = {}): KeyValueStorage & { values: Record<string, string> } {
  return {
    values,
    getItem: (key) => values[key] ?? null,
    setItem: (key, value) => {
      values[key] = value;
    },
  };
}

// A computer of the same user with its own local storage and an empty keychain.
async function computer(storage: KeyValueStorage, onApplied = vi.fn()): Promise<AccountClient> {
  bed.keychain.clear();
  const client = new AccountClient();
  const config = { appId: APP_ID, keys: ['theme'], onApplied, syncPrefs: true, origin: bed.origin };
  await client.init(config, { ...bed.deps(), storage });
  await client.signIn();
  return client;
}

it('preferences travel sealed between computers; another vault drops the key', async () => {
  bed.clock = 1_000;
  const storageA = memoryStorage({ theme: 'dark' });
  const a = await computer(storageA);
  await a.setupPassphrase('eight888');
  const sealed = JSON.stringify(bed.service.controls.settings(APP_ID));
  expect(sealed).not.toContain('dark');
  expect(a.getState()).toMatchObject({ vault: 'ready', lastSync: 1_000 });

  bed.clock = 2_000;
  const storageB = memoryStorage({ theme: 'light' });
  const applied = vi.fn();
  const b = await computer(storageB, applied);
  await b.unlock('eight888');
  expect(storageB.values.theme).toBe('dark');
  expect(applied).toHaveBeenCalledWith({ theme: 'dark' });

  // A local change on B is newer and goes up; A takes it.
  bed.clock = 3_000;
  storageB.values.theme = 'sepia';
  b.notifyLocalChange();
  clearTimeout(b.pushTimer!);
  await b.syncNow();
  await a.syncNow();
  expect(storageA.values.theme).toBe('sepia');

  // A resets the vault: B's key no longer fits the stored object.
  bed.service.controls.dropVault();
  await a.forgetKey();
  await a.setupPassphrase('another8');
  await b.syncNow();
  expect(b.getState()).toMatchObject({ vault: 'locked', message: PREFS_VAULT_CHANGED });
  expect(b.syncContext()).toBeNull();
});
