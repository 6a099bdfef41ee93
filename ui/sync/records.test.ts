import { deflateSync } from 'fflate';
import { describe, expect, it } from 'vitest';

import { createNote, normalizeNote } from '../notes/model';
import { canonicalNote } from './canonical';
import { deflateJson, inflateJson } from './compressedJson';
import { openBytes, recordAad, recordIdFor, sealBytes } from './recordCrypto';
import { decodeRecord, encodeRecord } from './records';
import { MALFORMED_INK } from './testing/hostilePeer';
import type { SyncContext, SyncRecord } from './types';

const context: SyncContext = {
  userId: 'user-1',
  appId: 'quillet',
  vaultId: 'vault-1',
  key: new Uint8Array(32).fill(7),
};
const note = createNote({ id: 'n1', html: 'hello', tags: ['t'], createdAt: 10, updatedAt: 100 });

async function payloadOf(record: SyncRecord): Promise<unknown> {
  return inflateJson(await openBytes(context, record, recordAad(context, record.rid)));
}

// A record around any payload bytes, sealed for the record id of `ridOf`.
async function recordAround(plain: Uint8Array<ArrayBuffer>, ridOf = 'n1'): Promise<SyncRecord> {
  const rid = await recordIdFor(context, ridOf);
  const box = await sealBytes(context, plain, recordAad(context, rid));
  return { rid, updatedAt: 1, vid: context.vaultId, ...box };
}

const recordOf = (payload: unknown, ridOf = 'n1') => recordAround(deflateJson(payload, 6), ridOf);

describe('encodeRecord', () => {
  it('seals the payload for the note record id, and decoding gives the change at the payload time', async () => {
    const record = await encodeRecord(context, { id: 'n1', updatedAt: 500, deleted: false, note });
    expect(Object.keys(record)).toEqual(['rid', 'updatedAt', 'vid', 'iv', 'ct']);
    expect(record).toMatchObject({ rid: await recordIdFor(context, 'n1'), updatedAt: 500, vid: 'vault-1' });
    expect(record.iv).toHaveLength(16);
    const payload = { v: 1, id: 'n1', updatedAt: 500, deleted: false, note: canonicalNote(note) };
    expect(await payloadOf(record)).toEqual(payload);
    expect(await decodeRecord(context, record)).toEqual({
      id: 'n1',
      updatedAt: 500,
      deleted: false,
      note: { ...normalizeNote(note), updatedAt: 500 },
    });
  });

  it('writes a deletion without a note even when one is given', async () => {
    const record = await encodeRecord(context, { id: 'n1', updatedAt: 7, deleted: true, note });
    expect(Object.keys((await payloadOf(record)) as object)).toEqual(['v', 'id', 'updatedAt', 'deleted']);
    expect(await decodeRecord(context, record)).toEqual({ id: 'n1', updatedAt: 7, deleted: true });
  });
});

describe('decodeRecord', () => {
  const payload = { v: 1, id: 'n1', updatedAt: 9, deleted: false, note: { id: 'n1', html: 'x' } };

  it.each([1, 'yes', true, {}])('takes deleted %j with a note as a deletion', async (deleted) => {
    expect(await decodeRecord(context, await recordOf({ ...payload, deleted }))).toEqual({
      id: 'n1',
      updatedAt: 9,
      deleted: true,
    });
  });

  it.each([false, 0, '', null, undefined])('takes deleted %j as a note', async (deleted) => {
    const change = await decodeRecord(context, await recordOf({ ...payload, deleted }));
    expect(change).toMatchObject({ deleted: false, note: { id: 'n1', html: 'x', updatedAt: 9 } });
  });

  it('decodes invalid UTF-8 to replacement characters', async () => {
    const text = new TextEncoder().encode('{"v":1,"id":"n1","updatedAt":9,"note":{"id":"n1","tags":["#"]}}');
    text[text.indexOf('#'.charCodeAt(0))] = 0xff;
    const change = await decodeRecord(context, await recordAround(deflateSync(text)));
    expect(change.note?.tags).toEqual(['\ufffd']);
  });

  const altered = async (fields: Partial<SyncRecord>) => ({ ...(await recordOf(payload)), ...fields });

  it.each([
    ['another vault id, before any decryption', () => altered({ vid: 'v2', ct: '!' }), 'vault changed'],
    ['an altered record id', async () => altered({ rid: await recordIdFor(context, 'n2') }), 'could not decrypt'],
    ['malformed base64url', () => altered({ ct: 'abcde' }), 'could not decrypt'],
    ['a payload that is not raw DEFLATE', () => recordAround(new TextEncoder().encode('{}')), 'could not decrypt'],
    ['a payload of JSON null', async () => recordOf(null), 'bad record'],
    ['another format number', async () => recordOf({ ...payload, v: 2 }), 'bad record'],
    ['a time that is not a number', async () => recordOf({ ...payload, updatedAt: '9' }), 'bad record'],
    ['a payload id of another record id', async () => recordOf(payload, 'n2'), 'record id mismatch'],
    ['a note without a string id', async () => recordOf({ ...payload, note: { id: 1 } }), 'bad note'],
    ['a note of another id', async () => recordOf({ ...payload, note: { id: 'n2' } }), 'bad note'],
    ['no note', async () => recordOf({ v: 1, id: 'n1', updatedAt: 9, deleted: false }), 'bad note'],
    ['a record that is not an object', async () => null as unknown as SyncRecord, 'bad record'],
    ['a record that is a list', async () => [] as unknown as SyncRecord, 'bad record'],
  ])('fails on %s: %s', async (_name, make, message) => {
    const failure = await decodeRecord(context, await make()).catch((error: Error) => error);
    expect(failure).toMatchObject({ name: 'RecordDecodeError', message });
  });

  it('carries the version clock after the note; a clock that is not one reads as none, the record as before', async () => {
    const clock = { a1: 3, ['__proto__']: 1 };
    const sent = await encodeRecord(context, { id: 'n1', updatedAt: 5, deleted: false, note, clock });
    expect(Object.keys((await payloadOf(sent)) as object)).toEqual(['v', 'id', 'updatedAt', 'deleted', 'note', 'clock']);
    const received = await decodeRecord(context, sent);
    expect(received.clock).toEqual(clock);
    expect(Object.getPrototypeOf(received.clock)).toBe(Object.prototype);
    const withNote = { ...payload, note: { ...payload.note, createdAt: 1 } };
    const without = await decodeRecord(context, await recordOf(withNote));
    for (const bad of [[1], { a1: -1 }, { a1: 1.5 }, { a1: '2' }, 'a1', null]) {
      expect(await decodeRecord(context, await recordOf({ ...withNote, clock: bad }))).toEqual(without);
    }
    const deletion = await decodeRecord(context, await recordOf({ v: 1, id: 'n1', updatedAt: 9, deleted: true, clock }));
    expect(deletion).toEqual({ id: 'n1', updatedAt: 9, deleted: true, clock });
  });

  it.each(MALFORMED_INK)('fails on a note whose ink has %s: bad note', async (_name, strokes) => {
    const record = await recordOf({ ...payload, note: { id: 'n1', strokes } });
    const failure = await decodeRecord(context, record).catch((error: Error) => error);
    expect(failure).toMatchObject({ name: 'RecordDecodeError', message: 'bad note' });
  });
});
