import type { AccountSecret } from './types';

// Compact JSON with the keys in their fixed order; the vault members only while both are known.
export function secretText(secret: AccountSecret): string {
  const { refreshToken, displayName, userId, vaultKey, vaultId } = secret;
  const ordered: AccountSecret = { refreshToken, displayName, userId };
  if (vaultKey !== undefined && vaultId !== undefined) {
    ordered.vaultKey = vaultKey;
    ordered.vaultId = vaultId;
  }
  return JSON.stringify(ordered);
}

// The keychain item's text, or null when it is not a secret this client wrote.
export function parseSecret(text: string): AccountSecret | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { refreshToken, displayName, userId, vaultKey, vaultId } = value as Record<string, unknown>;
  if (typeof refreshToken !== 'string' || typeof displayName !== 'string' || typeof userId !== 'string') return null;
  const secret: AccountSecret = { refreshToken, displayName, userId };
  if (typeof vaultKey === 'string' && typeof vaultId === 'string') {
    secret.vaultKey = vaultKey;
    secret.vaultId = vaultId;
  }
  return secret;
}

export function withoutVaultKey(secret: AccountSecret): AccountSecret {
  const { refreshToken, displayName, userId } = secret;
  return { refreshToken, displayName, userId };
}
