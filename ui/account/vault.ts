import { base64UrlToBytes, bytesToBase64Url, randomBase64Url } from './base64url';
import type { VaultClient } from './clientAccess';
import { openText, sealText } from './crypto';
import { PassphraseError } from './errors';
import { withoutVaultKey } from './secret';
import type { AccountSecret, SyncContext, VaultStatus } from './types';
import { deriveVaultKey, PBKDF2_ITERATIONS, usableIterations, VAULT_CHECK_TEXT, vaultCheckAad } from './vaultKey';

export const SIGN_IN_FIRST = 'Sign in first.';
export const TOO_SHORT = 'Use at least 8 characters.';
export const ALREADY_SET_UP = 'Encrypted sync was already set up from another computer. Enter that sync passphrase.';
export const NOT_SET_UP = 'Encrypted sync is not set up yet. Choose a passphrase.';
export const WRONG_PASSPHRASE = "That passphrase doesn't match. Try again.";
export const VAULT_RESET = 'Encrypted sync was reset. Choose a new sync passphrase.';
export const UNUSABLE_KEY_SETTINGS =
  "The account service sent key settings that this app can't use, so sync stays locked.";
export const MIN_PASSPHRASE_LENGTH = 8;

function heldSecret(client: VaultClient): AccountSecret {
  if (!client.secret) throw new Error(SIGN_IN_FIRST);
  return client.secret;
}

// Keeps the key for the user who asked; a sign-out meanwhile stores nothing.
async function keepKey(client: VaultClient, userId: string, key: Uint8Array, vaultId: string): Promise<void> {
  const current = client.secret;
  if (!current || current.userId !== userId) throw new Error(SIGN_IN_FIRST);
  await client.store({ ...withoutVaultKey(current), vaultKey: bytesToBase64Url(key), vaultId });
  client.signedIn({ vault: 'ready' });
  await client.syncNow().catch(() => undefined);
}

export async function setupPassphrase(client: VaultClient, passphrase: string): Promise<void> {
  const { userId } = heldSecret(client);
  // UTF-16 code units as typed, before normalisation.
  if (passphrase.length < MIN_PASSPHRASE_LENGTH) throw new PassphraseError(TOO_SHORT);
  const token = await client.accessToken();
  const salt = randomBase64Url(16);
  const key = await deriveVaultKey(passphrase, salt, PBKDF2_ITERATIONS);
  const check = await sealText(key, VAULT_CHECK_TEXT, vaultCheckAad(userId));
  const answer = await client.call('/api/vault', {
    method: 'PUT',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ salt, kdf: { name: 'PBKDF2-SHA256', iterations: PBKDF2_ITERATIONS }, check }),
  });
  if (answer.status === 409) {
    client.signedIn({ vault: 'locked' });
    throw new PassphraseError(ALREADY_SET_UP);
  }
  const body = (await answer.json().catch(() => null)) as { id?: unknown } | null;
  if (!answer.ok || typeof body?.id !== 'string') throw new Error(`Setup failed (${answer.status})`);
  await keepKey(client, userId, key, body.id);
}

export async function unlock(client: VaultClient, passphrase: string): Promise<void> {
  const { userId } = heldSecret(client);
  const vault = await client.getVault(await client.accessToken());
  if (!vault) {
    client.signedIn({ vault: 'setup' });
    throw new PassphraseError(NOT_SET_UP);
  }
  const iterations = usableIterations(vault.kdf);
  if (iterations === null) throw new Error(UNUSABLE_KEY_SETTINGS);
  const key = await deriveVaultKey(passphrase, vault.salt, iterations);
  const opened = await openText(key, vault.check, vaultCheckAad(userId)).catch(() => null);
  if (opened !== VAULT_CHECK_TEXT) throw new PassphraseError(WRONG_PASSPHRASE);
  await keepKey(client, userId, key, vault.id);
}

export async function forgetKey(client: VaultClient, message?: string): Promise<void> {
  if (!client.secret) return;
  await client.store(withoutVaultKey(client.secret));
  let vault: VaultStatus = 'locked';
  try {
    vault = (await client.getVault(await client.accessToken())) ? 'locked' : 'setup';
  } catch {
    // Unknown: the service most likely still has its vault.
  }
  const shown = vault === 'setup' ? VAULT_RESET : message;
  client.signedIn(shown === undefined ? { vault } : { vault, message: shown });
}

export function syncContext(client: VaultClient): SyncContext | null {
  const secret = client.secret;
  if (!secret?.vaultKey || !secret.vaultId) return null;
  return {
    userId: secret.userId,
    appId: client.config.appId,
    vaultId: secret.vaultId,
    key: base64UrlToBytes(secret.vaultKey),
  };
}
