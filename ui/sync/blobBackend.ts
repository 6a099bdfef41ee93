// Blob ("limited") mode: every note in one encrypted object at the account's settings endpoint.
import { isJsonObject } from '../notes/model';
import { canonicalNote, type CanonicalNote } from './canonical';
import { deflateJson, inflateJson } from './compressedJson';
import { BlobTooBigError, VaultMismatchError } from './errors';
import { SYNC_LIMITS } from './limits';
import { contextAad, openBytes, sealBytes } from './recordCrypto';
import { receivedNote, withClock } from './records';
import { answerObject, jsonRequest, throwSyncHttpError, UNEXPECTED_ANSWER, type SyncRequester } from './syncHttp';
import type { NoteChange, PushOutcome, SyncBackend, SyncContext, SyncPage } from './types';
import { withKeys } from './unreadable';
import { readClock, type VersionClock } from './versionClock';

// Fixed for good; keeps a notes blob and a preference object from opening as each other.
export const NOTES_BLOB_AAD_LABEL = 'notes-blob';
const BLOB_CURSOR = 'blob';
// Deletions older than this are dropped from the object.
const TOMBSTONE_MS = 2592000000;
const BLOB_LEVEL = 9;

// `clock` only when the writer gave one; readers that know none pass over it.
type BlobEntry = ({ updatedAt: number; deleted: true } | { updatedAt: number; deleted: false; note?: CanonicalNote }) & {
  clock?: VersionClock;
};

function changeFromEntry(id: string, entry: unknown): NoteChange | null {
  if (!isJsonObject(entry) || typeof entry.updatedAt !== 'number') return null;
  const { updatedAt } = entry;
  const clock = readClock(entry.clock);
  if (entry.deleted === true) return withClock({ id, updatedAt, deleted: true }, clock);
  const note = receivedNote(entry.note, id, updatedAt);
  return note ? withClock({ id, updatedAt, deleted: false, note }, clock) : null;
}

function entryFromChange(change: NoteChange): BlobEntry {
  const clock = change.clock ? { clock: change.clock } : {};
  if (change.deleted) return { updatedAt: change.updatedAt, deleted: true, ...clock };
  const note = change.note ? { note: canonicalNote(change.note) } : {};
  return { updatedAt: change.updatedAt, deleted: false, ...note, ...clock };
}

export class BlobBackend implements SyncBackend {
  readonly kind = 'blob';
  private readonly path: string;

  constructor(
    private readonly account: SyncRequester,
    private readonly context: SyncContext,
  ) {
    this.path = `/api/settings/${context.appId}`;
  }

  private aad(): Uint8Array<ArrayBuffer> {
    return contextAad(this.context, NOTES_BLOB_AAD_LABEL);
  }

  async read(): Promise<Map<string, NoteChange>> {
    return (await this.readEntries()).changes;
  }

  // The notes of the stored object, and the ids of its entries that could not be read.
  private async readEntries(): Promise<{ changes: Map<string, NoteChange>; unreadable: string[] }> {
    const { data } = await answerObject(await this.account.request(this.path));
    const read = { changes: new Map<string, NoteChange>(), unreadable: [] as string[] };
    if (data === undefined || data === null) return read;
    if (!isJsonObject(data) || Array.isArray(data)) throw new Error(UNEXPECTED_ANSWER);
    if (data.vid !== this.context.vaultId) throw new VaultMismatchError();
    let plain: unknown;
    try {
      plain = inflateJson(await openBytes(this.context, { iv: data.iv, ct: data.ct }, this.aad()));
    } catch {
      // An object that cannot be opened holds no notes for this vault key.
      return read;
    }
    const records = isJsonObject(plain) ? plain.records : undefined;
    if (!isJsonObject(records)) return read;
    for (const [id, entry] of Object.entries(records)) {
      const change = changeFromEntry(id, entry);
      if (change) read.changes.set(id, change);
      else read.unreadable.push(id);
    }
    return read;
  }

  // Every pull returns every note; no cursor is needed.
  async pull(_cursor?: string): Promise<SyncPage> {
    const { changes, unreadable } = await this.readEntries();
    const page = { records: [...changes.values()], cursor: BLOB_CURSOR, more: false };
    return withKeys(page, [...changes.keys()], unreadable);
  }

  async push(changes: NoteChange[], now: number): Promise<PushOutcome> {
    const stored = await this.read();
    const stale: string[] = [];
    for (const change of changes) {
      const held = stored.get(change.id);
      if (held && held.updatedAt > change.updatedAt) stale.push(change.id);
      else stored.set(change.id, change);
    }
    const entries: [string, BlobEntry][] = [];
    for (const [id, change] of stored) {
      if (change.deleted && now - change.updatedAt > TOMBSTONE_MS) continue;
      entries.push([id, entryFromChange(change)]);
    }
    // fromEntries keeps an id such as "__proto__" as a key of its own.
    const plain = { v: 1, records: Object.fromEntries(entries) };
    const box = await sealBytes(this.context, deflateJson(plain, BLOB_LEVEL), this.aad());
    const data = { v: 1, vid: this.context.vaultId, iv: box.iv, ct: box.ct };
    if (new TextEncoder().encode(JSON.stringify(data)).length > SYNC_LIMITS.blobBytes) throw new BlobTooBigError();
    const written = await this.account.request(this.path, jsonRequest('PUT', { data }));
    if (!written.ok) await throwSyncHttpError(written);
    return { stale, tooLarge: [] };
  }
}
