// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  authorizeStep,
  authorizeUrl,
  pkcePair,
  postJson,
  REDIRECT,
  refreshWith,
  send,
  signIn,
  startService,
} from './test-helpers.js';

describe('sign-in with PKCE', () => {
  it('sends the browser back with a code and the same state, and the code gives tokens once', async () => {
    const { origin } = await startService({ user: { id: 'u-7', displayName: 'Ada L' }, accessTokenSeconds: 900 });
    const { verifier, challenge } = pkcePair();
    const location = await authorizeStep(origin, challenge, 'the-state');
    expect(location.origin + location.pathname).toBe(REDIRECT);
    expect(location.searchParams.get('state')).toBe('the-state');
    const exchange = {
      grant_type: 'authorization_code',
      code: location.searchParams.get('code'),
      code_verifier: verifier,
      redirect_uri: REDIRECT,
      app: 'quillet',
    };
    const first = await postJson(origin, '/api/token', exchange);
    expect(first.status).toBe(200);
    expect(await first.json()).toEqual({
      access_token: expect.any(String),
      refresh_token: expect.any(String),
      expires_in: 900,
      user: { id: 'u-7', displayName: 'Ada L' },
    });
    const replay = await postJson(origin, '/api/token', exchange);
    expect(replay.status).toBe(400);
    expect(await replay.json()).toEqual({ error: expect.any(String) });
  });

  it.each([
    ['another verifier', { code_verifier: pkcePair().verifier }, 400],
    ['a verifier too short', { code_verifier: 'short' }, 400],
    ['another redirect_uri', { redirect_uri: 'http://127.0.0.1:1/callback' }, 400],
    ['another app', { app: 'other' }, 400],
    // Only the code named is spent.
    ['another code', { code: 'not-the-code' }, 200],
  ])('refuses a code exchange with %s', async (_name, change, afterwards) => {
    const { origin } = await startService();
    const { verifier, challenge } = pkcePair();
    const code = (await authorizeStep(origin, challenge)).searchParams.get('code');
    const good = {
      grant_type: 'authorization_code',
      code,
      code_verifier: verifier,
      redirect_uri: REDIRECT,
      app: 'quillet',
    };
    expect((await postJson(origin, '/api/token', { ...good, ...change })).status).toBe(400);
    expect((await postJson(origin, '/api/token', good)).status).toBe(afterwards);
  });

  it.each([
    'https://127.0.0.1:4000/callback',
    'http://localhost:4000/callback',
    'http://127.0.0.1.example.com:4000/callback',
    'http://user@127.0.0.1:4000/callback',
    'http://example.com/?http://127.0.0.1:4000/',
    '',
  ])('answers 400 without a redirect to %j', async (redirectUri) => {
    const { origin } = await startService();
    const query = {
      app: 'quillet',
      redirect_uri: redirectUri,
      state: 's',
      code_challenge: pkcePair().challenge,
      code_challenge_method: 'S256',
    };
    const answer = await fetch(authorizeUrl(origin, query), { redirect: 'manual' });
    expect(answer.status).toBe(400);
    expect(answer.headers.get('location')).toBeNull();
  });

  it.each([
    ['a declined sign-in', { method: 'S256', challenge: undefined }, true, 'access_denied'],
    ['a plain challenge method', { method: 'plain', challenge: undefined }, false, 'invalid_request'],
    ['a challenge of the wrong length', { method: 'S256', challenge: 'abc' }, false, 'invalid_request'],
  ])('sends the browser back with an error for %s', async (_name, request, decline, error) => {
    const { origin, service } = await startService();
    if (decline) service.controls.declineSignIn();
    const query = {
      app: 'quillet',
      redirect_uri: REDIRECT,
      state: 'kept',
      code_challenge: request.challenge ?? pkcePair().challenge,
      code_challenge_method: request.method,
    };
    const answer = await fetch(authorizeUrl(origin, query), { redirect: 'manual' });
    const location = new URL(answer.headers.get('location') ?? '');
    const { searchParams } = location;
    expect([answer.status, searchParams.get('error'), searchParams.get('state')]).toEqual([302, error, 'kept']);
    expect(location.searchParams.has('code')).toBe(false);
    // The decline is used up: the next sign-in goes through.
    expect((await authorizeStep(origin, pkcePair().challenge)).searchParams.has('code')).toBe(true);
  });
});

describe('tokens', () => {
  it('rotates refresh tokens: the used one answers 400, the new one works', async () => {
    const { origin } = await startService();
    const tokens = await signIn(origin);
    const refreshed = await refreshWith(origin, tokens.refresh_token);
    expect(refreshed.status).toBe(200);
    const next = (await refreshed.json()) as typeof tokens;
    expect(next.refresh_token).not.toBe(tokens.refresh_token);
    expect(next.user).toEqual(tokens.user);
    expect((await send(origin, 'GET', '/api/vault', next.access_token)).status).toBe(200);
    const reused = await refreshWith(origin, tokens.refresh_token);
    expect(reused.status).toBe(400);
    expect((await refreshWith(origin, next.refresh_token)).status).toBe(200);
  });

  it('logout revokes the session: its access token answers 401 and its refresh token 400', async () => {
    const { origin } = await startService();
    const tokens = await signIn(origin);
    const other = await signIn(origin);
    expect((await send(origin, 'POST', '/api/logout', tokens.access_token)).status).toBe(204);
    expect((await send(origin, 'GET', '/api/vault', tokens.access_token)).status).toBe(401);
    expect((await refreshWith(origin, tokens.refresh_token)).status).toBe(400);
    expect((await send(origin, 'POST', '/api/logout', tokens.access_token)).status).toBe(401);
    // Another sign-in of the same user stays signed in.
    expect((await send(origin, 'GET', '/api/vault', other.access_token)).status).toBe(200);
  });

  it('expires access tokens by their lifetime and by the control; a refresh gives a working one', async () => {
    let now = 1_000_000;
    const { origin, service } = await startService({ accessTokenSeconds: 60, now: () => now });
    const tokens = await signIn(origin);
    now += 59_999;
    expect((await send(origin, 'GET', '/api/vault', tokens.access_token)).status).toBe(200);
    now += 1;
    const expired = await send(origin, 'GET', '/api/vault', tokens.access_token);
    expect([expired.status, await expired.json()]).toEqual([401, { error: expect.any(String) }]);

    const fresh = (await (await refreshWith(origin, tokens.refresh_token)).json()) as typeof tokens;
    expect((await send(origin, 'GET', '/api/vault', fresh.access_token)).status).toBe(200);
    service.controls.expireAccessTokens();
    expect((await send(origin, 'GET', '/api/vault', fresh.access_token)).status).toBe(401);
    // An expired token still ends its session.
    expect((await send(origin, 'POST', '/api/logout', fresh.access_token)).status).toBe(204);
    expect((await refreshWith(origin, fresh.refresh_token)).status).toBe(400);
  });

  it.each([
    ['GET', '/api/vault', undefined],
    ['GET', '/api/records/quillet?since=0&limit=1', undefined],
    ['GET', '/api/settings/quillet', 'Bearer not-a-token'],
    ['POST', '/api/logout', 'Basic abc'],
    ['PUT', '/api/vault', 'Bearer'],
  ])('answers 401 to %s %s without a valid bearer token', async (method, path, authorization) => {
    const { origin } = await startService();
    const headers: Record<string, string> = authorization === undefined ? {} : { authorization };
    const answer = await fetch(origin + path, { method, headers });
    expect(answer.status).toBe(401);
  });

  it.each([
    ['no JSON', 'nonsense'],
    ['another grant type', JSON.stringify({ grant_type: 'password' })],
    ['a refresh without a token', JSON.stringify({ grant_type: 'refresh_token' })],
  ])('answers 400 to a token request with %s', async (_name, body) => {
    const { origin } = await startService();
    const headers = { 'content-type': 'application/json' };
    const answer = await fetch(`${origin}/api/token`, { method: 'POST', headers, body });
    expect([answer.status, await answer.json()]).toEqual([400, { error: expect.any(String) }]);
  });
});
