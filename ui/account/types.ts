// Records of the account client, shared with the account panel and the notes sync.

export type AccountStatus = 'signed-out' | 'signing-in' | 'signed-in';
export type VaultStatus = 'ready' | 'setup' | 'locked';

export interface AccountState {
  status: AccountStatus;
  displayName?: string;
  lastSync?: number;
  vault?: VaultStatus;
  offline?: boolean;
  message?: string;
}

export interface AccountConfig {
  appId: string;
  keys: string[];
  onApplied: (values: Record<string, string>) => void;
  syncPrefs?: boolean;
  origin?: string;
}

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface AccountDeps {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>;
  openUrl: (url: string) => Promise<void>;
  fetch: typeof fetch;
  storage: KeyValueStorage;
  now?: () => number;
}

// Stored as compact JSON in the keychain item, keys in this order.
export interface AccountSecret {
  refreshToken: string;
  displayName: string;
  userId: string;
  vaultKey?: string;
  vaultId?: string;
}

export interface AccountMeta {
  localChangedAt: number;
  lastSync: number;
}

export interface TokenResponse {
  access_token: string;
  refresh_token: string;
  expires_in: number;
  user: { id: string; displayName: string };
}

export interface SealedBox {
  iv: string;
  ct: string;
}

export interface VaultInfo {
  id: string;
  salt: string;
  kdf: { name: string; iterations: number };
  check: SealedBox;
}

export interface SyncContext {
  userId: string;
  appId: string;
  vaultId: string;
  key: Uint8Array<ArrayBuffer>;
}

// The payload of "vt-account-callback".
export interface AccountCallback {
  port: number;
  code?: string;
  state?: string;
  error?: string;
}
