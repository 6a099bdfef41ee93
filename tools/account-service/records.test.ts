// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { SyncRecord } from './store.js';
import { send, signIn, startService, VAULT_INPUT } from './test-helpers.js';

const RECORDS = '/api/records/quillet';

interface Page {
  records: SyncRecord[];
  next: string;
  more: boolean;
}

/** A signed-in user with a vault; `record` makes a record sealed for it. */
async function withVault(options: { pageSize?: number } = {}) {
  const { origin, service } = await startService(options);
  const { access_token: token } = await signIn(origin);
  const { id: vid } = (await (await send(origin, 'PUT', '/api/vault', token, VAULT_INPUT)).json()) as { id: string };
  const record = (rid: string, updatedAt: number, ct = 'Y3Q'): SyncRecord => ({ rid, updatedAt, vid, iv: 'aXY', ct });
  const push = async (records: SyncRecord[]) => send(origin, 'POST', '/api/records/quillet', token, { records });
  const pull = async (since: string, limit = 50) => {
    const path = `/api/records/quillet?since=${encodeURIComponent(since)}&limit=${limit}`;
    return (await (await send(origin, 'GET', path, token)).json()) as Page;
  };
  return { origin, service, token, vid, record, push, pull };
}

describe('records', () => {
  it('pulls in pages behind the cursor; a changed record comes again after it', async () => {
    const { record, push, pull } = await withVault({ pageSize: 2 });
    expect(await pull('0')).toEqual({ records: [], next: '0', more: false });
    await push([record('a', 1), record('b', 2), record('c', 3)]);

    const first = await pull('0');
    expect([first.records.map((r) => r.rid), first.more]).toEqual([['a', 'b'], true]);
    expect(first.records[0]).toEqual(record('a', 1));
    const second = await pull(first.next);
    expect([second.records.map((r) => r.rid), second.more]).toEqual([['c'], false]);
    expect(await pull(second.next)).toEqual({ records: [], next: second.next, more: false });
    // The limit asked for counts when it is below the page size.
    expect((await pull('0', 1)).records.map((r) => r.rid)).toEqual(['a']);

    await push([record('a', 5, 'bmV3')]);
    expect((await pull(second.next)).records).toEqual([record('a', 5, 'bmV3')]);
  });

  it('answers each pushed record with ok, or stale when the stored one is newer', async () => {
    const { record, push, service } = await withVault();
    await push([record('a', 100), record('b', 100)]);
    const answer = await push([record('a', 99, 'b2xk'), record('b', 100, 'c2FtZQ'), record('c', 1)]);
    expect(await answer.json()).toEqual({
      results: [
        { rid: 'a', status: 'stale' },
        { rid: 'b', status: 'ok' },
        { rid: 'c', status: 'ok' },
      ],
    });
    expect(service.controls.records('quillet').map((r) => [r.rid, r.updatedAt, r.ct])).toEqual([
      ['a', 100, 'Y3Q'],
      ['b', 100, 'c2FtZQ'],
      ['c', 1, 'Y3Q'],
    ]);
  });

  it('answers 409 to records sealed for another vault and keeps none of the push', async () => {
    const { record, push, service } = await withVault();
    const answer = await push([record('a', 1), { ...record('b', 1), vid: 'old-vault' }]);
    expect(answer.status).toBe(409);
    expect(service.controls.records('quillet')).toEqual([]);
  });

  it.each([
    ['since that is not a cursor', 'GET', '/api/records/quillet?since=abc', undefined],
    ['a limit of 0', 'GET', '/api/records/quillet?since=0&limit=0', undefined],
    ['a record without ct', 'POST', RECORDS, { records: [{ rid: 'a', updatedAt: 1, vid: 'v', iv: 'aXY' }] }],
    ['a text updatedAt', 'POST', RECORDS, { records: [{ rid: 'a', updatedAt: '1', vid: 'v', iv: 'aXY', ct: 'Y3Q' }] }],
    ['no records list', 'POST', RECORDS, {}],
  ])('answers 400 to %s', async (_name, method, path, body) => {
    const { origin, token } = await withVault();
    expect((await send(origin, method, path, token, body)).status).toBe(400);
  });

  it('answers 413 to a push over 8 MiB and keeps none of it', async () => {
    const { record, push, service } = await withVault();
    const answer = await push([record('a', 1, 'x'.repeat(8 * 1024 * 1024))]);
    expect(answer.status).toBe(413);
    expect(service.controls.records('quillet')).toEqual([]);
  });

  it('keeps records per app and per user', async () => {
    const { origin, record, push, service } = await withVault();
    await push([record('a', 1)]);
    expect(service.controls.records('other-app')).toEqual([]);
    service.controls.setUser({ id: 'user-2', displayName: 'Two' });
    const { access_token: token } = await signIn(origin);
    const page = await (await send(origin, 'GET', '/api/records/quillet?since=0&limit=50', token)).json();
    expect(page).toEqual({ records: [], next: '0', more: false });
  });
});

describe('settings', () => {
  it('gives back data exactly as last written', async () => {
    const { origin, token, vid } = await withVault();
    const path = '/api/settings/quillet';
    expect(await (await send(origin, 'GET', path, token)).json()).toEqual({ data: null });
    for (const data of [
      { v: 1, vid, iv: 'aXY', ct: 'Zmlyc3Q' },
      { v: 1, vid, iv: 'aXYy', ct: 'c2Vjb25k', extra: [1, { z: 2, a: 1 }] },
    ]) {
      expect((await send(origin, 'PUT', path, token, { data })).status).toBe(200);
      expect(await (await send(origin, 'GET', path, token)).text()).toBe(JSON.stringify({ data }));
    }
  });

  it.each([
    ['sealed for another vault', { data: { v: 1, vid: 'old-vault', iv: 'aXY', ct: 'Y3Q' } }, 409],
    ['without data', {}, 400],
    ['whose data has no vid', { data: { v: 1, iv: 'aXY', ct: 'Y3Q' } }, 400],
  ])('refuses a write %s and keeps what was there', async (_name, body, status) => {
    const { origin, token, service } = await withVault();
    expect((await send(origin, 'PUT', '/api/settings/quillet', token, body)).status).toBe(status);
    expect(service.controls.settings('quillet')).toBeNull();
  });
});
