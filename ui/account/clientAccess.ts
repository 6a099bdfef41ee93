// What the vault and the preference sync use of the account client: they take it as an argument, so
// they depend on these members alone and the client, which composes them, is not imported back.
import type { AccountConfig, AccountDeps, AccountMeta, AccountSecret, AccountState, VaultInfo } from './types';

export interface VaultClient {
  readonly secret: AccountSecret | null;
  readonly config: Pick<AccountConfig, 'appId'>;
  accessToken(): Promise<string>;
  call(path: string, options?: RequestInit): Promise<Response>;
  getVault(token: string): Promise<VaultInfo | null>;
  store(secret: AccountSecret): Promise<void>;
  signedIn(fields?: Partial<AccountState>): void;
  syncNow(): Promise<void>;
}

export interface PrefsClient {
  readonly secret: AccountSecret | null;
  readonly config: Pick<AccountConfig, 'appId' | 'keys' | 'onApplied'>;
  readonly deps: Pick<AccountDeps, 'storage'>;
  // Set while synced values are written, so those writes do not count as local changes.
  applying: boolean;
  request(path: string, options?: RequestInit): Promise<Response>;
  forgetKey(message?: string): Promise<void>;
  meta(): AccountMeta;
  saveMeta(meta: AccountMeta): void;
  collect(): Record<string, string>;
  nowMs(): number;
}
