// Chooses the backend that the account service offers: per-record sync, else the one-object blob.
import { OfflineError } from './errors';
import { BlobBackend } from './blobBackend';
import { RecordsBackend } from './recordsBackend';
import { throwSyncHttpError, type SyncRequester } from './syncHttp';
import type { SyncBackend, SyncContext } from './types';

export { BlobBackend, NOTES_BLOB_AAD_LABEL } from './blobBackend';
export { SYNC_LIMITS } from './limits';
export { RecordsBackend, recordSizeEstimate } from './recordsBackend';
export { jsonRequest, throwSyncHttpError, type SyncRequester } from './syncHttp';

// Statuses of a service without the records API.
const NO_RECORDS_API = [403, 404, 405];

export async function probeSyncBackend(account: SyncRequester, context: SyncContext): Promise<SyncBackend> {
  let answer: Response;
  try {
    answer = await account.request(`/api/records/${context.appId}?since=0&limit=1`);
  } catch (error) {
    if (!(error instanceof OfflineError)) throw error;
    // No answer to the probe: a vault endpoint that answers still allows the blob mode.
    const vault = await account.request('/api/vault');
    if (!vault.ok) await throwSyncHttpError(vault);
    return new BlobBackend(account, context);
  }
  if (answer.ok) return new RecordsBackend(account, context);
  if (NO_RECORDS_API.includes(answer.status)) return new BlobBackend(account, context);
  return throwSyncHttpError(answer);
}
