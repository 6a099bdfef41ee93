import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { sealText } from '../account/crypto';
import { APP_ID } from '../account/testing/accountTestbed';
import { createNote } from '../notes/model';
import {
  BlobBackend,
  jsonRequest,
  probeSyncBackend,
  RecordsBackend,
  SYNC_LIMITS,
  throwSyncHttpError,
  type SyncRequester,
} from './backends';
import { canonicalNote } from './canonical';
import { deflateJson } from './compressedJson';
import { BlobTooBigError, OfflineError, SyncHttpError, VaultMismatchError } from './errors';
import { recordIdFor } from './recordCrypto';
import { UNEXPECTED_ANSWER } from './syncHttp';
import { htmlLengthFor, noteWithHtml, PAGE_SIZE, SyncTestbed } from './testing/syncTestbed';
import type { NoteChange } from './types';

const bed = new SyncTestbed();
const RECORDS_PATH = `/api/records/${APP_ID}`;
const SETTINGS_PATH = `/api/settings/${APP_ID}`;
const TAG_BYTES = 16;

beforeAll(() => bed.start());
afterAll(() => bed.stop());
beforeEach(() => bed.signIn());

const saved = (id: string, updatedAt = 1000): NoteChange => ({
  id,
  updatedAt,
  deleted: false,
  note: createNote({ id, html: `<b>${id}</b>`, createdAt: 1, updatedAt }),
});
const deleted = (id: string, updatedAt: number): NoteChange => ({ id, updatedAt, deleted: true });
const records = (account: SyncRequester = bed.client) => new RecordsBackend(account, bed.context);
const blob = (account: SyncRequester = bed.client) => new BlobBackend(account, bed.context);

// The requests that an action sends, as "METHOD path status".
async function sentBy(action: () => Promise<unknown>): Promise<string[]> {
  const before = bed.requests().length;
  await action();
  return bed.requests().slice(before);
}

// Characters of base64url for a byte count.
const base64UrlLength = (bytes: number) => Math.ceil((bytes * 4) / 3);

// A requester whose answers are given by the test.
const answering = (body: string): SyncRequester => ({ request: async () => new Response(body, { status: 200 }) });

describe('probe', () => {
  it.each([
    [undefined, 'records'],
    [403, 'blob'],
    [404, 'blob'],
    [405, 'blob'],
  ])('answered %s chooses the %s backend', async (status, kind) => {
    if (status) bed.service.controls.failNext({ status, path: RECORDS_PATH });
    const backend = await probeSyncBackend(bed.client, bed.context);
    expect(backend.kind).toBe(kind);
    expect(backend).toBeInstanceOf(kind === 'records' ? RecordsBackend : BlobBackend);
    expect(bed.requests()).toContain(`GET ${RECORDS_PATH} ${status ?? 200}`);
  });

  it.each([
    ['500', { status: 500 }, { name: 'SyncHttpError', status: 500, message: 'Sync failed (500)' }],
    ['409', { status: 409, error: 'The encrypted sync vault has changed.' }, { name: 'VaultMismatchError' }],
  ])('answered %s fails', async (_name, rule, failure) => {
    bed.service.controls.failNext({ ...rule, path: RECORDS_PATH });
    await expect(probeSyncBackend(bed.client, bed.context)).rejects.toMatchObject(failure);
  });

  it.each([
    ['an ok vault answer chooses blob mode', undefined, 200, { kind: 'blob' }],
    ['a failing vault answer is mapped', { status: 503 }, 503, { name: 'SyncHttpError', status: 503 }],
    ['no vault answer either is offline', { drop: true }, 0, { name: 'OfflineError', message: 'Offline' }],
  ])('without an answer: %s', async (_name, vaultRule, vaultStatus, outcome) => {
    bed.service.controls.failNext({ drop: true, path: RECORDS_PATH });
    if (vaultRule) bed.service.controls.failNext({ ...vaultRule, path: '/api/vault' });
    const before = bed.requests('/api/vault').length;
    expect(await probeSyncBackend(bed.client, bed.context).catch((error: unknown) => error)).toMatchObject(outcome);
    expect(bed.requests('/api/vault').slice(before)).toEqual([`GET /api/vault ${vaultStatus}`]);
  });
});

describe('error answers', () => {
  it.each([
    [{ status: 413, error: 'Storage is full.' }, 'Storage is full.'],
    [{ status: 429, error: '' }, 'Sync failed (429)'],
    [{ status: 401, count: 2 }, 'Sync failed (401)'],
  ])('%j gives "%s"', async (rule, message) => {
    bed.service.controls.failNext({ ...rule, path: RECORDS_PATH });
    const failure = await records().pull('0').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(SyncHttpError);
    expect(failure).toMatchObject({ status: rule.status, message });
  });

  it('a body that is not JSON carries no text; 409 is not read', async () => {
    await expect(throwSyncHttpError(new Response('<html>', { status: 502 }))).rejects.toMatchObject({
      status: 502,
      message: 'Sync failed (502)',
    });
    const conflict = new Response('{"error":"gone"}', { status: 409 });
    await expect(throwSyncHttpError(conflict)).rejects.toBeInstanceOf(VaultMismatchError);
    expect(conflict.bodyUsed).toBe(false);
  });

  it.each([
    ['a records page without records', () => records(answering('{"next":"1"}')).pull('0')],
    ['a push answer that is not JSON', () => records(answering('ok')).push([saved('a')], 0)],
    ['a push answer whose results are not a list', () => records(answering('{"results":1}')).push([saved('a')], 0)],
    ['a settings answer that is a list', () => blob(answering('[]')).pull('blob')],
    ['settings data that is not an object', () => blob(answering('{"data":"x"}')).pull('blob')],
    ['settings data that is a list', () => blob(answering('{"data":[]}')).pull('blob')],
  ])('an ok answer with %s fails the operation', async (_name, operation) => {
    await expect(operation()).rejects.toThrow(UNEXPECTED_ANSWER);
  });
});

describe('records backend', () => {
  it.each([
    [25, 1],
    [26, 2],
  ])('pushes %i records in %i requests', async (count, requests) => {
    const changes = Array.from({ length: count }, (_, i) => saved(`n${i}`));
    let outcome;
    const sent = await sentBy(async () => (outcome = await records().push(changes, 0)));
    expect(outcome).toEqual({ stale: [], tooLarge: [] });
    expect(sent).toEqual(Array(requests).fill(`POST ${RECORDS_PATH} 200`));
    expect(bed.service.controls.records(APP_ID)).toHaveLength(count);
  });

  it('sends nothing for no changes', async () => {
    expect(await sentBy(() => records().push([], 0))).toEqual([]);
  });

  it(`sends a record of exactly ${SYNC_LIMITS.recordChars} characters and reports a larger one`, async () => {
    // Payload bytes for a ct of the limit: 4 characters per 3 bytes, the tag included.
    const limitBytes = (SYNC_LIMITS.recordChars * 3) / 4 - TAG_BYTES;
    const sizeOf = (id: string) => (length: number) => {
      const note = noteWithHtml(id, length);
      return deflateJson({ v: 1, id, updatedAt: 1000, deleted: false, note: canonicalNote(note) }, 6).length;
    };
    const fits = noteWithHtml('a', htmlLengthFor(limitBytes, sizeOf('a')));
    const over = noteWithHtml('b', htmlLengthFor(limitBytes + 1, sizeOf('b')));
    const changes = [fits, over].map((note) => ({ id: note.id, updatedAt: 1000, deleted: false, note }));

    expect(await records().push(changes, 0)).toEqual({ stale: [], tooLarge: ['b'] });
    const stored = bed.service.controls.records(APP_ID);
    expect(stored.map((record) => record.ct.length)).toEqual([SYNC_LIMITS.recordChars]);
    expect((await records().pull('0')).records).toMatchObject([{ id: 'a', note: { html: fits.html } }]);
  });

  it('reports stale only for records of this push', async () => {
    await records().push([saved('a', 10)], 0);
    const foreignRid = await recordIdFor(bed.context, 'c');
    // The answer also names records that this push did not send.
    const account: SyncRequester = {
      request: async (path, options) => {
        const answer = await bed.client.request(path, options);
        const body = (await answer.json()) as { results: unknown[] };
        body.results.push({ rid: foreignRid, status: 'stale' }, { rid: 'x'.repeat(24), status: 'stale' });
        return new Response(JSON.stringify(body), { status: answer.status });
      },
    };
    expect(await records(account).push([saved('a', 5), saved('b', 1)], 0)).toEqual({ stale: ['a'], tooLarge: [] });
    const pulled = await records().pull('0');
    expect(pulled.records.map((change) => [change.id, change.updatedAt])).toEqual([
      ['a', 10],
      ['b', 1],
    ]);
  });

  it.each([
    ['without results', (_results: { rid: string }[]) => undefined],
    ['without a result for one record', (results: { rid: string }[]) => results.slice(1)],
  ])('fails a push whose ok answer comes %s', async (_name, edit) => {
    // The service stores the records; only its answer is cut.
    const account: SyncRequester = {
      request: async (path, options) => {
        const answer = await bed.client.request(path, options);
        const body = (await answer.json()) as { results: { rid: string }[] };
        return new Response(JSON.stringify({ results: edit(body.results) }), { status: answer.status });
      },
    };
    await expect(records(account).push([saved('a'), saved('b')], 0)).rejects.toThrow(UNEXPECTED_ANSWER);
  });

  it('pulls in pages behind the cursor, skipping records that do not decode', async () => {
    await records().push([saved('a')], 0);
    const garbage = { rid: 'A'.repeat(24), updatedAt: 1, vid: bed.context.vaultId, iv: 'A'.repeat(16), ct: 'AAAA' };
    await bed.client.request(RECORDS_PATH, jsonRequest('POST', { records: [garbage] }));
    await records().push([saved('b'), deleted('c', 5)], 0);
    const account = bed.recording();
    const pages = [await records(account).pull('0')];
    while (pages.at(-1)!.more) pages.push(await records(account).pull(pages.at(-1)!.cursor));
    pages.push(await records(account).pull(pages.at(-1)!.cursor));

    expect(PAGE_SIZE).toBe(2);
    expect(pages.map((page) => [page.records.map((change) => change.id), page.cursor, page.more])).toEqual([
      [['a'], '2', true],
      [['b', 'c'], '4', false],
      [[], '4', false],
    ]);
    expect(pages[1]!.records[1]).toEqual({ id: 'c', updatedAt: 5, deleted: true });
    expect(account.paths[0]).toBe(`GET ${RECORDS_PATH}?since=0&limit=${SYNC_LIMITS.pullPage}`);
  });

  it('keeps the cursor it sent when the page has no next cursor', async () => {
    expect(await records(answering('{"records":[],"more":true}')).pull('7')).toEqual({
      records: [],
      cursor: '7',
      more: true,
    });
  });

  it('percent-encodes the cursor', async () => {
    const account = bed.recording();
    await expect(records(account).pull('1 &x=ü')).rejects.toMatchObject({
      status: 400,
      message: 'since must be a cursor from an earlier page.',
    });
    expect(account.paths).toEqual([`GET ${RECORDS_PATH}?since=1%20%26x%3D%C3%BC&limit=50`]);
  });

  it('fails the whole pull on a page holding a record of another vault', async () => {
    await records().push([saved('a')], 0);
    await bed.plantRecord({ rid: 'B'.repeat(24), updatedAt: 1, vid: 'another-vault', iv: 'A'.repeat(16), ct: 'AAAA' });
    expect(bed.service.controls.records(APP_ID)).toHaveLength(PAGE_SIZE);
    await expect(records().pull('0')).rejects.toBeInstanceOf(VaultMismatchError);
  });
});

describe('blob backend', () => {
  it('always reads and writes the whole object, even for no changes', async () => {
    const sent = await sentBy(() => blob().push([], 0));
    expect(sent).toEqual([`GET ${SETTINGS_PATH} 200`, `PUT ${SETTINGS_PATH} 200`]);
    const data = bed.service.controls.settings(APP_ID) as Record<string, unknown>;
    expect(Object.keys(data)).toEqual(['v', 'vid', 'iv', 'ct']);
    expect(data).toMatchObject({ v: 1, vid: bed.context.vaultId });
    expect(await blob().pull('anything')).toEqual({ records: [], cursor: 'blob', more: false });
  });

  it('keeps a newer stored note and reports it stale; an equal time replaces', async () => {
    await blob().push([saved('a', 10), saved('b', 10)], 0);
    const outcome = await blob().push([saved('a', 5), deleted('b', 10), saved('c', 1)], 0);
    expect(outcome).toEqual({ stale: ['a'], tooLarge: [] });
    const pulled = (await blob().pull('blob')).records;
    expect(pulled.map((change) => [change.id, change.updatedAt, change.deleted])).toEqual([
      ['a', 10, false],
      ['b', 10, true],
      ['c', 1, false],
    ]);
    expect(pulled[0]!.note).toEqual({ ...saved('a', 10).note, updatedAt: 10 });
  });

  it('keeps a deletion exactly 30 days old and drops one a millisecond older', async () => {
    const now = 5_000_000_000_000;
    const thirtyDays = 2_592_000_000;
    await blob().push([deleted('kept', now - thirtyDays), deleted('dropped', now - thirtyDays - 1)], now);
    expect([...(await blob().read()).keys()]).toEqual(['kept']);
  });

  it(`writes a data object of exactly ${SYNC_LIMITS.blobBytes} bytes and refuses a larger one unsent`, async () => {
    const overhead = JSON.stringify({ v: 1, vid: bed.context.vaultId, iv: 'A'.repeat(16), ct: '' }).length;
    const bytesFor = (dataLength: number) => {
      const bytes = Math.floor(((dataLength - overhead) * 3) / 4) - TAG_BYTES;
      expect(overhead + base64UrlLength(bytes + TAG_BYTES)).toBe(dataLength);
      return bytes;
    };
    const sizeOf = (length: number) => {
      const note = canonicalNote(noteWithHtml('a', length));
      return deflateJson({ v: 1, records: { a: { updatedAt: 1000, deleted: false, note } } }, 9).length;
    };
    const pushOf = (dataLength: number) => {
      const note = noteWithHtml('a', htmlLengthFor(bytesFor(dataLength), sizeOf));
      return () => blob().push([{ id: 'a', updatedAt: 1000, deleted: false, note }], 0);
    };

    const tooBig = pushOf(SYNC_LIMITS.blobBytes + 1);
    let failure: unknown;
    const sent = await sentBy(() => tooBig().catch((error: unknown) => (failure = error)));
    expect(failure).toBeInstanceOf(BlobTooBigError);
    expect(sent).toEqual([`GET ${SETTINGS_PATH} 200`]);
    expect(bed.service.controls.settings(APP_ID)).toBeNull();

    await pushOf(SYNC_LIMITS.blobBytes)();
    const stored = JSON.stringify(bed.service.controls.settings(APP_ID));
    expect(new TextEncoder().encode(stored)).toHaveLength(SYNC_LIMITS.blobBytes);
  });

  it('reads an object that does not open as empty, and the next push replaces it', async () => {
    const { userId, appId, vaultId } = bed.context;
    // A preference object of the account client: same key and vault, AAD without the blob label.
    const box = await sealText(bed.context.key, '{"v":1,"records":{}}', `${userId}|${appId}`);
    await bed.client.request(SETTINGS_PATH, jsonRequest('PUT', { data: { v: 1, vid: vaultId, ...box } }));
    expect((await blob().read()).size).toBe(0);
    await blob().push([saved('a')], 0);
    expect((await blob().pull('blob')).records.map((change) => change.id)).toEqual(['a']);
  });

  it('fails on an object sealed for another vault', async () => {
    await blob().push([saved('a')], 0);
    const other = new BlobBackend(bed.client, { ...bed.context, vaultId: 'another-vault' });
    await expect(other.pull('blob')).rejects.toBeInstanceOf(VaultMismatchError);
    await expect(other.push([saved('b')], 0)).rejects.toBeInstanceOf(VaultMismatchError);
  });
});

describe('offline', () => {
  it('passes the account client\u2019s offline error on unchanged', async () => {
    bed.service.controls.failNext({ drop: true, path: SETTINGS_PATH });
    await expect(blob().pull('blob')).rejects.toBeInstanceOf(OfflineError);
  });
});
