// @vitest-environment node
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { postControl, refreshWith, send, signIn, startService, VAULT_INPUT } from './test-helpers.js';

describe('failure switches', () => {
  it.each([
    [413, undefined, {}],
    [429, 'Slow down.', { error: 'Slow down.' }],
    [500, undefined, {}],
    [503, 'Down for maintenance.', { error: 'Down for maintenance.' }],
  ])('answer the next request with %i and the error text given', async (status, error, body) => {
    const { origin, service } = await startService();
    const { access_token: token } = await signIn(origin);
    service.controls.failNext({ status, ...(error === undefined ? {} : { error }) });
    const failed = await send(origin, 'GET', '/api/vault', token);
    expect([failed.status, await failed.json()]).toEqual([status, body]);
    expect((await send(origin, 'GET', '/api/vault', token)).status).toBe(200);
  });

  it('take only requests to their path and method, for their count, in the order armed', async () => {
    const { origin, service } = await startService();
    const { access_token: token } = await signIn(origin);
    service.controls.failNext({ status: 404, path: '/api/records/quillet', count: 2 });
    service.controls.failNext({ status: 500, path: '/api/records/' });
    service.controls.failNext({ status: 429, method: 'put' });
    const statuses = [];
    for (const [method, path] of [
      ['GET', '/api/vault'],
      ['PUT', '/api/vault'],
      ['GET', '/api/records/quillet?since=0&limit=1'],
      ['GET', '/api/records/other'],
      ['POST', '/api/records/quillet'],
      ['GET', '/api/records/quillet?since=0&limit=1'],
    ]) {
      statuses.push((await send(origin, method!, path!, token, method === 'GET' ? undefined : { records: [] })).status);
    }
    expect(statuses).toEqual([200, 429, 404, 500, 404, 200]);
  });

  it('give no answer at all with drop, and hold for every request with count "all" until cleared', async () => {
    const { origin, service } = await startService();
    const { access_token: token } = await signIn(origin);
    service.controls.failNext({ drop: true, count: 'all', path: '/api/vault' });
    await expect(send(origin, 'GET', '/api/vault', token)).rejects.toThrow();
    await expect(send(origin, 'GET', '/api/vault', token)).rejects.toThrow();
    expect(service.controls.requests().slice(-2)).toEqual([
      { method: 'GET', path: '/api/vault', status: 0 },
      { method: 'GET', path: '/api/vault', status: 0 },
    ]);
    service.controls.clearFailures();
    expect((await send(origin, 'GET', '/api/vault', token)).status).toBe(200);
  });

  it.each([[{}], [{ status: 99 }], [{ status: 500, count: 0 }]])('refuse a switch %j', async (rule) => {
    const { service } = await startService();
    expect(() => service.controls.failNext(rule)).toThrow();
  });
});

describe('CORS', () => {
  it.each([
    ['quillet://localhost', 204, 'quillet://localhost'],
    ['http://127.0.0.1:5173', 204, 'http://127.0.0.1:5173'],
    ['https://elsewhere.example', 403, null],
  ])('answers the preflight from %s with %i', async (origin, status, allowed) => {
    const running = await startService({ origins: ['http://127.0.0.1:5173'] });
    const answer = await fetch(`${running.origin}/api/records/quillet`, {
      method: 'OPTIONS',
      headers: {
        origin,
        'access-control-request-method': 'POST',
        'access-control-request-headers': 'authorization,content-type',
      },
    });
    expect(answer.status).toBe(status);
    expect(answer.headers.get('access-control-allow-origin')).toBe(allowed);
    if (allowed) {
      expect(answer.headers.get('access-control-allow-headers')).toBe('authorization, content-type');
      expect(answer.headers.get('access-control-allow-methods')).toBe('GET, POST, PUT, OPTIONS');
    }
    // Answers, failing ones too, name the origin when it may read them.
    const denied = await fetch(`${running.origin}/api/vault`, { headers: { origin } });
    expect([denied.status, denied.headers.get('access-control-allow-origin')]).toEqual([401, allowed]);
  });
});

describe('data file', () => {
  let folder = '';
  afterEach(() => rmSync(folder, { recursive: true, force: true }));

  it('keeps vault, records, settings and sessions across a restart', async () => {
    folder = mkdtempSync(join(tmpdir(), 'account-service-'));
    const dataFile = join(folder, 'data.json');
    const first = await startService({ dataFile });
    const tokens = await signIn(first.origin);
    const put = (path: string, body: unknown) => send(first.origin, 'PUT', path, tokens.access_token, body);
    const { id: vid } = (await (await put('/api/vault', VAULT_INPUT)).json()) as { id: string };
    const record = { rid: 'cmlk', updatedAt: 5, vid, iv: 'aXY', ct: 'Y3Q' };
    await send(first.origin, 'POST', '/api/records/quillet', tokens.access_token, { records: [record] });
    await put('/api/settings/quillet', { data: { v: 1, vid, iv: 'aXY', ct: 'Y3Q' } });
    await first.service.stop();

    const second = await startService({ dataFile });
    const refreshed = await refreshWith(second.origin, tokens.refresh_token);
    const { access_token: token } = (await refreshed.json()) as { access_token: string };
    const vault = await (await send(second.origin, 'GET', '/api/vault', token)).json();
    expect(vault).toEqual({ vault: { id: vid, ...VAULT_INPUT } });
    expect(second.service.controls.records('quillet')).toEqual([record]);
    expect(second.service.controls.settings('quillet')).toEqual({ v: 1, vid, iv: 'aXY', ct: 'Y3Q' });
    // Change numbers go on from where they were, so old cursors stay valid.
    await send(second.origin, 'POST', '/api/records/quillet', token, { records: [{ ...record, rid: 'bmV3' }] });
    const page = await (await send(second.origin, 'GET', '/api/records/quillet?since=1&limit=50', token)).json();
    expect(page).toMatchObject({ records: [{ rid: 'bmV3' }], next: '2' });
  });
});

describe('controls', () => {
  it('dropVault removes the vault with its records and settings; reset forgets everything', async () => {
    const { origin, service } = await startService();
    const tokens = await signIn(origin);
    await send(origin, 'PUT', '/api/vault', tokens.access_token, VAULT_INPUT);
    service.controls.dropVault();
    expect(await (await send(origin, 'GET', '/api/vault', tokens.access_token)).json()).toEqual({ vault: null });
    service.controls.setUser({ id: 'u-9', displayName: 'Nine' });
    service.controls.failNext({ status: 500, path: '/nowhere' });
    service.controls.reset();
    expect([service.controls.sessions(), service.controls.requests()]).toEqual([[], []]);
    expect((await send(origin, 'GET', '/api/vault', tokens.access_token)).status).toBe(401);
    expect((await signIn(origin)).user).toEqual({ id: 'user-1', displayName: 'Test User' });
  });

  it('answer other processes over HTTP only with a JSON POST, and never a preflight', async () => {
    const { origin, service } = await startService({ httpControls: true });
    const post = (name: string, body: string, type?: string) => postControl(origin, name, body, type);
    expect((await post('declineSignIn', '[]')).status).toBe(200);
    expect(await (await post('sessions', '[]')).json()).toEqual({ result: [] });
    expect((await post('reset', '[]', 'text/plain')).status).toBe(405);
    expect((await post('toString', '[]')).status).toBe(404);
    expect((await post('failNext', '[{"status": 1}]')).status).toBe(400);
    expect((await post('declineSignIn', '["two"]')).status).toBe(400);
    const preflight = await fetch(`${origin}/control/reset`, {
      method: 'OPTIONS',
      headers: { origin: 'quillet://localhost' },
    });
    expect(preflight.status).toBe(403);
    expect((await post('failNext', '[{"status": 503, "count": "all"}]')).status).toBe(200);
    expect((await fetch(`${origin}/api/vault`)).status).toBe(503);
    expect(service.controls.requests().map((entry) => entry.path)).toEqual(['/api/vault']);
  });

  it('are not offered over HTTP unless asked for', async () => {
    const { origin } = await startService();
    expect((await postControl(origin, 'reset', '[]')).status).toBe(404);
  });
});
