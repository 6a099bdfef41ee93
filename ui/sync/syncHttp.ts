// The account client's request as the backends use it, and what they make of its answers.
import { isJsonObject } from '../notes/model';
import { SyncHttpError, VaultMismatchError } from './errors';

// The account client's one operation the backends need; test fakes fit it as well.
export interface SyncRequester {
  request(path: string, options?: RequestInit): Promise<Response>;
}

export const UNEXPECTED_ANSWER = 'Unexpected answer from the sync service';

export function jsonRequest(method: string, body: unknown): RequestInit {
  return { method, headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) };
}

export async function throwSyncHttpError(answer: Response): Promise<never> {
  if (answer.status === 409) throw new VaultMismatchError();
  let error: unknown;
  try {
    const body: unknown = JSON.parse(await answer.text());
    if (isJsonObject(body)) error = body.error;
  } catch {
    // A body that is not JSON carries no error text.
  }
  throw new SyncHttpError(
    answer.status,
    typeof error === 'string' && error !== '' ? error : `Sync failed (${answer.status})`,
  );
}

// The JSON object of an ok answer; anything else fails the operation.
export async function answerObject(answer: Response): Promise<Record<string, unknown>> {
  if (!answer.ok) return throwSyncHttpError(answer);
  let body: unknown;
  try {
    body = await answer.json();
  } catch {
    throw new Error(UNEXPECTED_ANSWER);
  }
  if (!isJsonObject(body) || Array.isArray(body)) throw new Error(UNEXPECTED_ANSWER);
  return body;
}
