// What a failed pass shows, and whether it tries again by itself.
import { BlobTooBigError, OfflineError, SyncHttpError, VaultMismatchError } from './errors';
import type { SyncStatus } from './types';

export const OFFLINE_MESSAGE = "Offline. Changes are saved here and will sync when you're back online.";
export const VAULT_RESET_MESSAGE = 'Encrypted sync was reset. Enter your sync passphrase again.';
export const BLOB_TOO_BIG_MESSAGE =
  'Your notes are bigger than the sync server allows right now. They are safe on this computer; syncing needs a server update.';
export const STORAGE_LIMIT_MESSAGE =
  'Your synced notes are over the storage limit. Delete some notes or ink to continue syncing.';
export const TOO_MANY_REQUESTS_MESSAGE = 'Too many requests. Trying again soon.';
export const SERVER_PROBLEM_MESSAGE = 'The sync server had a problem. Trying again soon.';
export const SYNC_FAILED_MESSAGE = 'Sync failed.';

export interface SyncFailure {
  status: Extract<SyncStatus, 'offline' | 'needs-setup' | 'error'>;
  message: string;
  retry: boolean;
  vaultMismatch?: true;
  limited?: true;
}

export function describeFailure(error: unknown): SyncFailure {
  if (error instanceof OfflineError) return { status: 'offline', message: OFFLINE_MESSAGE, retry: true };
  if (error instanceof VaultMismatchError) {
    return { status: 'needs-setup', message: VAULT_RESET_MESSAGE, retry: false, vaultMismatch: true };
  }
  if (error instanceof BlobTooBigError) {
    return { status: 'error', message: BLOB_TOO_BIG_MESSAGE, retry: false, limited: true };
  }
  if (error instanceof SyncHttpError) {
    if (error.status === 413) return { status: 'error', message: STORAGE_LIMIT_MESSAGE, retry: false };
    if (error.status === 429) return { status: 'error', message: TOO_MANY_REQUESTS_MESSAGE, retry: true };
    if (error.status >= 500) return { status: 'error', message: SERVER_PROBLEM_MESSAGE, retry: true };
  }
  const own = error instanceof Error ? error.message : '';
  return { status: 'error', message: own || SYNC_FAILED_MESSAGE, retry: true };
}
