// What a computer with the vault key but a faulty or hostile writer can put on the server: authentic
// records, sealed with the real record functions, around notes the note model cannot use.
import { NOTES_BLOB_AAD_LABEL } from '../blobBackend';
import { deflateJson } from '../compressedJson';
import { contextAad, recordAad, recordIdFor, sealBytes } from '../recordCrypto';
import type { SyncContext, SyncRecord } from '../types';

const good = { color: '#222', size: 2, points: [[1, 2, 0.5]] };

// Stroke lists that pass the normaliser but not the ink layer.
export const MALFORMED_INK: readonly (readonly [string, unknown[]])[] = [
  ['a null point', [{ ...good, points: [null] }]],
  ['a point of two numbers', [{ ...good, points: [[1, 2]] }]],
  ['a point holding text', [good, { ...good, points: [[1, '2', 0.5]] }]],
  ['points that are no list', [{ ...good, points: 'x' }]],
  ['a null stroke', [good, null]],
  ['a stroke without a size', [{ color: '#222', points: [] }]],
];

// A record that decodes as far as its note: the right vault, record id and payload shape.
export async function sealedRecord(
  context: SyncContext,
  id: string,
  updatedAt: number,
  note: unknown,
): Promise<SyncRecord> {
  const rid = await recordIdFor(context, id);
  const payload = { v: 1, id, updatedAt, deleted: false, note };
  const box = await sealBytes(context, deflateJson(payload, 6), recordAad(context, rid));
  return { rid, updatedAt, vid: context.vaultId, iv: box.iv, ct: box.ct };
}

// A blob-mode object holding exactly these notes, each as {updatedAt, deleted false, note}.
export async function sealedBlob(context: SyncContext, notes: Record<string, { updatedAt: number; note: unknown }>) {
  const records = Object.fromEntries(Object.entries(notes).map(([id, entry]) => [id, { ...entry, deleted: false }]));
  const box = await sealBytes(context, deflateJson({ v: 1, records }, 9), contextAad(context, NOTES_BLOB_AAD_LABEL));
  return { v: 1, vid: context.vaultId, iv: box.iv, ct: box.ct };
}
