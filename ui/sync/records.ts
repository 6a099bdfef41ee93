// One note change as one encrypted record, and the ordered checks a received record must pass.
import { isInkStroke } from '../notes/inkShape';
import { isJsonObject, isTruthy, normalizeNote, type Note } from '../notes/model';
import { canonicalNote, type CanonicalNote } from './canonical';
import { deflateJson, inflateJson } from './compressedJson';
import { RecordDecodeError } from './errors';
import { openBytes, recordAad, recordIdFor, sealBytes } from './recordCrypto';
import type { NoteChange, SyncContext, SyncRecord } from './types';
import { readClock, type VersionClock } from './versionClock';

export interface SyncPayload {
  v: 1;
  id: string;
  updatedAt: number;
  deleted: boolean;
  note?: CanonicalNote;
  // Readers that know no clock pass over it.
  clock?: VersionClock;
}

const RECORD_LEVEL = 6;

export async function encodeRecord(context: SyncContext, change: NoteChange): Promise<SyncRecord> {
  const rid = await recordIdFor(context, change.id);
  const payload: SyncPayload = { v: 1, id: change.id, updatedAt: change.updatedAt, deleted: change.deleted };
  if (!change.deleted && change.note) payload.note = canonicalNote(change.note);
  if (change.clock) payload.clock = change.clock;
  const box = await sealBytes(context, deflateJson(payload, RECORD_LEVEL), recordAad(context, rid));
  return { rid, updatedAt: change.updatedAt, vid: context.vaultId, iv: box.iv, ct: box.ct };
}

async function openPayload(context: SyncContext, record: Record<string, unknown>): Promise<unknown> {
  try {
    if (typeof record.rid !== 'string') throw new Error('no record id');
    return inflateJson(await openBytes(context, { iv: record.iv, ct: record.ct }, recordAad(context, record.rid)));
  } catch {
    throw new RecordDecodeError('could not decrypt');
  }
}

// The record arrives from the server unchecked.
export async function decodeRecord(context: SyncContext, record: SyncRecord): Promise<NoteChange> {
  const received: unknown = record;
  // Not an element the server should send; skipped by the caller rather than taken for a new vault.
  if (!isJsonObject(received) || Array.isArray(received)) throw new RecordDecodeError('bad record');
  if (received.vid !== context.vaultId) throw new RecordDecodeError('vault changed');
  const payload = await openPayload(context, received);
  if (
    !isJsonObject(payload) ||
    payload.v !== 1 ||
    typeof payload.id !== 'string' ||
    typeof payload.updatedAt !== 'number'
  ) {
    throw new RecordDecodeError('bad record');
  }
  const { id, updatedAt } = payload;
  if ((await recordIdFor(context, id)) !== received.rid) throw new RecordDecodeError('record id mismatch');
  const clock = readClock(payload.clock);
  if (isTruthy(payload.deleted)) return withClock({ id, updatedAt, deleted: true }, clock);
  const note = receivedNote(payload.note, id, updatedAt);
  if (!note) throw new RecordDecodeError('bad note');
  return withClock({ id, updatedAt, deleted: false, note }, clock);
}

export function withClock(change: NoteChange, clock: VersionClock | undefined): NoteChange {
  return clock ? { ...change, clock } : change;
}

// A note from another computer, normalised, with the time its change carries; null when it is not
// the note of that id, or holds ink the ink layer cannot draw (which would fail every later step).
export function receivedNote(value: unknown, id: string, updatedAt: number): Note | null {
  const note = normalizeNote(value);
  if (!note || note.id !== id || !note.strokes.every(isInkStroke)) return null;
  return { ...note, updatedAt };
}
