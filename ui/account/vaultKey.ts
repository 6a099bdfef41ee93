import { base64UrlToBytes } from './base64url';

export const PBKDF2_ITERATIONS = 600000;
// Both are shared by every client of the app family: another value would fail to unlock their vaults.
export const VAULT_CHECK_TEXT = 'vantorel-vault-check-v1';
export const VAULT_CHECK_AAD_LABEL = 'vault-check';

export function vaultCheckAad(userId: string): string {
  return `${VAULT_CHECK_AAD_LABEL}|${userId}`;
}

// NFKC first, so that a composed and a decomposed letter give the same key.
export async function deriveVaultKey(
  passphrase: string,
  salt: string,
  iterations: number,
): Promise<Uint8Array<ArrayBuffer>> {
  const material = await crypto.subtle.importKey(
    'raw',
    new TextEncoder().encode(passphrase.normalize('NFKC')),
    'PBKDF2',
    false,
    ['deriveBits'],
  );
  const bits = await crypto.subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: base64UrlToBytes(salt), iterations },
    material,
    256,
  );
  return new Uint8Array(bits);
}
