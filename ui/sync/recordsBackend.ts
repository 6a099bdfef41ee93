// Records mode: one encrypted record per note, pulled in pages behind a cursor, pushed in batches.
import { isJsonObject } from '../notes/model';
import { RecordDecodeError, VaultMismatchError } from './errors';
import { SYNC_LIMITS } from './limits';
import { decodeRecord, encodeRecord } from './records';
import { answerObject, jsonRequest, UNEXPECTED_ANSWER, type SyncRequester } from './syncHttp';
import type { NoteChange, PushOutcome, SyncBackend, SyncContext, SyncPage, SyncRecord } from './types';
import { withKeys } from './unreadable';

export function recordSizeEstimate(record: SyncRecord): number {
  return record.ct.length + record.iv.length + record.rid.length + record.vid.length + 64;
}

// Consecutive batches of at most `batchRecords` records within `batchBytes` estimated; a record over that goes alone.
export function pushBatches(records: SyncRecord[]): SyncRecord[][] {
  const batches: SyncRecord[][] = [];
  let batch: SyncRecord[] = [];
  let total = 0;
  for (const record of records) {
    const estimate = recordSizeEstimate(record);
    const full = batch.length >= SYNC_LIMITS.batchRecords;
    if (full || (batch.length > 0 && total + estimate > SYNC_LIMITS.batchBytes)) {
      batches.push(batch);
      batch = [];
      total = 0;
    }
    batch.push(record);
    total += estimate;
  }
  if (batch.length > 0) batches.push(batch);
  return batches;
}

// The status the service gave each record of a batch. An answer that does not name every record sent
// does not show that they were stored: the push fails, and the records go out again later.
function batchResults(results: unknown, batch: SyncRecord[]): Map<string, unknown> {
  if (!Array.isArray(results)) throw new Error(UNEXPECTED_ANSWER);
  const statuses = new Map<string, unknown>();
  for (const result of results as unknown[]) {
    if (isJsonObject(result) && typeof result.rid === 'string') statuses.set(result.rid, result.status);
  }
  if (batch.some((record) => !statuses.has(record.rid))) throw new Error(UNEXPECTED_ANSWER);
  return statuses;
}

export class RecordsBackend implements SyncBackend {
  readonly kind = 'records';
  private readonly path: string;

  constructor(
    private readonly account: SyncRequester,
    private readonly context: SyncContext,
  ) {
    this.path = `/api/records/${context.appId}`;
  }

  async pull(cursor: string): Promise<SyncPage> {
    const query = `?since=${encodeURIComponent(cursor)}&limit=${SYNC_LIMITS.pullPage}`;
    const body = await answerObject(await this.account.request(this.path + query));
    if (!Array.isArray(body.records)) throw new Error(UNEXPECTED_ANSWER);
    const decoded = await Promise.allSettled(
      body.records.map((record: SyncRecord) => decodeRecord(this.context, record)),
    );
    const records: NoteChange[] = [];
    const read: string[] = [];
    const unreadable: string[] = [];
    const elements: unknown[] = body.records;
    decoded.forEach((outcome, index) => {
      const element = elements[index];
      const rid = String(isJsonObject(element) ? element.rid : element);
      if (outcome.status === 'fulfilled') {
        records.push(outcome.value);
        read.push(rid);
      } else if (outcome.reason instanceof RecordDecodeError && outcome.reason.message === 'vault changed') {
        throw new VaultMismatchError();
      } else {
        unreadable.push(rid);
      }
    });
    // A service may leave out `next` (on its last page, say): the cursor stays, so pulling stops.
    const next = body.next === undefined ? cursor : String(body.next);
    return withKeys({ records, cursor: next, more: Boolean(body.more) }, read, unreadable);
  }

  // The time is the blob's concern.
  async push(changes: NoteChange[], _now?: number): Promise<PushOutcome> {
    const encoded = await Promise.all(changes.map((change) => encodeRecord(this.context, change)));
    const tooLarge: string[] = [];
    const stale: string[] = [];
    const noteIds = new Map<string, string>();
    const kept: SyncRecord[] = [];
    encoded.forEach((record, index) => {
      const noteId = changes[index]!.id;
      if (record.ct.length > SYNC_LIMITS.recordChars) tooLarge.push(noteId);
      else {
        kept.push(record);
        noteIds.set(record.rid, noteId);
      }
    });

    for (const batch of pushBatches(kept)) {
      const body = await answerObject(await this.account.request(this.path, jsonRequest('POST', { records: batch })));
      const results = batchResults(body.results, batch);
      for (const [rid, status] of results) {
        const noteId = noteIds.get(rid);
        if (status === 'stale' && noteId !== undefined) stale.push(noteId);
      }
    }
    return { stale, tooLarge };
  }
}
