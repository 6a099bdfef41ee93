import { base64UrlToBytes } from './base64url';

export const PBKDF2_ITERATIONS = 600000;
// The iteration counts an unlock accepts from the service. Fewer makes a guessed passphrase cheap to
// test; the upper bound derives in about 1.3 s in WebKitGTK on a loaded 8-core machine (600000 in
// about 0.3 s), where a hostile count would keep the panel working for ever.
export const MIN_PBKDF2_ITERATIONS = 100_000;
export const MAX_PBKDF2_ITERATIONS = 5_000_000;
// Both are shared by every client of the app family: another value would fail to unlock their vaults.
export const VAULT_CHECK_TEXT = 'vantorel-vault-check-v1';
export const VAULT_CHECK_AAD_LABEL = 'vault-check';

export function vaultCheckAad(userId: string): string {
  return `${VAULT_CHECK_AAD_LABEL}|${userId}`;
}

// The service's iteration count when an unlock can use it, else null.
export function usableIterations(kdf: unknown): number | null {
  const iterations = typeof kdf === 'object' && kdf !== null ? (kdf as { iterations?: unknown }).iterations : null;
  if (typeof iterations !== 'number' || !Number.isSafeInteger(iterations)) return null;
  return iterations >= MIN_PBKDF2_ITERATIONS && iterations <= MAX_PBKDF2_ITERATIONS ? iterations : null;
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
