import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { AccountClient, SIGN_IN_MISMATCH, SIGNED_OUT_BY_SERVICE } from './client';
import { OfflineError } from './errors';
import { APP_ID, Testbed } from './testing/accountTestbed';
import type { AccountState } from './types';

const bed = new Testbed();
let client: AccountClient;
const LOCKED_KEYRING = "Couldn't access platform secure storage: the default keyring is locked";
let states: AccountState[];

beforeAll(() => bed.start());
afterAll(() => bed.stop());
beforeEach(() => {
  bed.reset();
  client = new AccountClient();
  states = [];
  client.subscribe((state) => states.push(state));
});

// A client started after an earlier sign-in on this computer: only the keychain item is left.
async function restartedClient(): Promise<AccountClient> {
  const restarted = new AccountClient();
  await bed.initClient(restarted);
  return restarted;
}

async function signedInClient(): Promise<void> {
  await bed.initClient(client);
  await client.signIn();
}

describe('sign-in', () => {
  it('goes through the browser and the loopback listener, keeping the secret in the keychain only', async () => {
    await bed.initClient(client);
    // Another listener's event is not this sign-in's.
    const signingIn = client.signIn();
    await expect.poll(() => bed.opened.length).toBe(1);
    bed.bridge.deliver('vt-account-callback', { port: 1, code: 'foreign', state: 'x' });
    await signingIn;

    const authorize = new URL(bed.opened[0]!);
    expect(authorize.origin + authorize.pathname).toBe(`${bed.origin}/app/authorize`);
    expect([...authorize.searchParams.keys()]).toEqual([
      'app',
      'redirect_uri',
      'state',
      'code_challenge',
      'code_challenge_method',
      'device',
    ]);
    expect(authorize.searchParams.get('redirect_uri')).toBe(`http://127.0.0.1:${bed.listeners[0]!.port}/callback`);
    expect(authorize.searchParams.get('device')).toBe('Test computer');
    expect(authorize.search).toContain('&device=Test+computer');
    expect(authorize.searchParams.get('state')).toMatch(/^[\w-]{22}$/);
    expect(authorize.searchParams.get('code_challenge')).toMatch(/^[\w-]{43}$/);

    expect(states.map((state) => state.status)).toEqual(['signed-out', 'signing-in', 'signed-in', 'signed-in']);
    expect(client.getState()).toEqual({
      status: 'signed-in',
      displayName: 'Test User',
      vault: 'setup',
      offline: false,
    });
    const stored = JSON.parse(bed.keychain.get(APP_ID)!) as Record<string, string>;
    expect(Object.keys(stored)).toEqual(['refreshToken', 'displayName', 'userId']);
    expect(stored).toMatchObject({ displayName: 'Test User', userId: 'user-1' });
    expect(JSON.stringify({ ...window.localStorage })).not.toContain(stored.refreshToken);
    expect(bed.requests('/api/token')).toEqual(['POST /api/token 200']);
  });

  it.each([
    ['declined in the browser', 'follow', 'decline', 'cancelled', undefined],
    ['answered with another state', 'other-state', '', SIGN_IN_MISMATCH, SIGN_IN_MISMATCH],
    ['answered without a code', 'no-code', '', SIGN_IN_MISMATCH, SIGN_IN_MISMATCH],
    ['ended by the listener deadline', 'stay', 'timeout', 'timeout', 'timeout'],
    ['cancelled', 'stay', 'cancel', 'cancelled', undefined],
  ] as const)('%s: fails and returns to the state before', async (_name, browser, act, error, message) => {
    await bed.initClient(client);
    bed.browser = browser;
    if (act === 'decline') bed.service.controls.declineSignIn();
    const outcome = client.signIn().then(() => null, (failure: Error) => failure.message);
    await expect.poll(() => bed.opened.length).toBe(1);
    if (act === 'timeout') bed.listeners[0]!.timeout();
    if (act === 'cancel') client.cancel();
    expect(await outcome).toBe(error);
    expect(client.getState()).toEqual(message ? { status: 'signed-out', message } : { status: 'signed-out' });
    expect(bed.requests('/api/token')).toEqual([]);
    expect(bed.keychain.size).toBe(0);
    expect(bed.bridge.subscriberCount('vt-account-callback')).toBe(0);
  });

  it.each([
    ['too large', () => bed.service.controls.setUser({ id: 'user-1', displayName: 'x'.repeat(5000) })],
    [LOCKED_KEYRING, () => (bed.keychainRefusal = LOCKED_KEYRING)],
  ])('a keychain that refuses the secret (%s) fails the sign-in and ends the new session', async (text, refuse) => {
    await bed.initClient(client);
    refuse();
    await expect(client.signIn()).rejects.toBe(text);
    expect(client.getState()).toEqual({ status: 'signed-out', message: text });
    expect(client.secret).toBeNull();
    expect(bed.keychain.size).toBe(0);
    expect(bed.requests('/api/logout')).toEqual(['POST /api/logout 204']);
    expect(bed.service.controls.sessions()).toEqual([expect.objectContaining({ revoked: true })]);
  });

  it('a cancel before the browser opened ends the sign-in without opening it', async () => {
    await bed.initClient(client);
    const outcome = client.signIn().then(() => null, (failure: Error) => failure.message);
    await expect.poll(() => client.getState().status).toBe('signing-in');
    client.cancel();
    expect(await outcome).toBe('cancelled');
    expect(bed.opened).toEqual([]);
    expect(client.getState()).toEqual({ status: 'signed-out' });
    await expect.poll(() => bed.bridge.subscriberCount('vt-account-callback')).toBe(0);
  });

  it('a second sign-in while one runs returns at once', async () => {
    await bed.initClient(client);
    bed.browser = 'stay';
    const first = client.signIn();
    await expect.poll(() => bed.opened.length).toBe(1);
    await client.signIn();
    client.cancel();
    await expect(first).rejects.toThrow('cancelled');
    expect(bed.opened).toHaveLength(1);
  });

  it.each([
    ['the same user keeps the vault key', 'user-1', true],
    ['another user drops it', 'user-2', false],
  ])('signing in again: %s', async (_name, userId, kept) => {
    await signedInClient();
    await client.store({ ...client.secret!, vaultKey: 'a2V5', vaultId: 'v1' });
    bed.service.controls.setUser({ id: userId, displayName: 'Someone' });
    await client.signIn();
    expect(client.secret!.userId).toBe(userId);
    expect(client.secret!.vaultKey !== undefined).toBe(kept);
    expect(JSON.parse(bed.keychain.get(APP_ID)!).vaultId).toBe(kept ? 'v1' : undefined);
  });

  it.each([
    ['cancelled', false],
    ['completed', true],
  ])('a sign-in %s after a refresh and a dropped vault key meanwhile keeps both', async (_name, complete) => {
    await signedInClient();
    await client.store({ ...client.secret!, vaultKey: 'a2V5', vaultId: 'v1' });
    bed.browser = 'stay';
    const outcome = client.signIn().then(() => 'done', (failure: Error) => failure.message);
    await expect.poll(() => bed.opened.length).toBe(2);
    await client.forgetKey();
    // The refresh spends the refresh token held when the sign-in started.
    client.access = null;
    await client.accessToken();
    if (complete) await bed.follow(bed.opened[1]!);
    else client.cancel();
    expect(await outcome).toBe(complete ? 'done' : 'cancelled');
    expect(client.secret!.vaultKey).toBeUndefined();
    expect(JSON.parse(bed.keychain.get(APP_ID)!)).toEqual(client.secret);
    client.access = null;
    await expect(client.accessToken()).resolves.toEqual(expect.any(String));
    expect(client.getState().status).toBe('signed-in');
  });
});

describe('tokens and requests', () => {
  it('three requests without a token share one refresh and all use its token', async () => {
    await signedInClient();
    bed.service.controls.expireAccessTokens();
    client.access = null;
    const answers = await Promise.all([1, 2, 3].map(() => client.request('/api/vault')));
    expect(answers.map((answer) => answer.status)).toEqual([200, 200, 200]);
    expect(bed.requests('/api/token')).toEqual(['POST /api/token 200', 'POST /api/token 200']);
  });

  it('an access token with 61 s left is reused, with 60 s left refreshed', async () => {
    bed.clock = 1_000_000;
    await signedInClient();
    const first = await client.accessToken();
    bed.clock += 3600_000 - 61_000;
    expect(await client.accessToken()).toBe(first);
    bed.clock += 1000;
    const second = await client.accessToken();
    expect(second).not.toBe(first);
    expect(bed.requests('/api/token')).toHaveLength(2);
  });

  it('a request answered 401 is sent once more with a fresh token', async () => {
    await signedInClient();
    bed.service.controls.expireAccessTokens();
    const answer = await client.request('/api/vault');
    expect(answer.status).toBe(200);
    expect(bed.requests().slice(-3)).toEqual(['GET /api/vault 401', 'POST /api/token 200', 'GET /api/vault 200']);
  });

  it('a second 401 is returned as it came', async () => {
    await signedInClient();
    bed.service.controls.failNext({ status: 401, path: '/api/vault', count: 2 });
    const answer = await client.request('/api/vault');
    expect(answer.status).toBe(401);
    expect(bed.requests('/api/vault').slice(-2)).toEqual(['GET /api/vault 401', 'GET /api/vault 401']);
  });

  it('a refresh answered 400 signs out and deletes the keychain item', async () => {
    bed.keychain.set(APP_ID, JSON.stringify({ refreshToken: 'spent', displayName: 'Old', userId: 'user-1' }));
    const restarted = await restartedClient();
    expect(restarted.getState()).toEqual({ status: 'signed-out', message: SIGNED_OUT_BY_SERVICE });
    expect(bed.keychain.size).toBe(0);
    await expect(restarted.accessToken()).rejects.toThrow('Signed out');
  });

  it.each([
    ['its error text', 'Service down', 'Service down'],
    ['"Request failed" without one', undefined, 'Request failed (500)'],
  ])('a refresh answered 500 fails with %s and stays signed in', async (_name, error, text) => {
    await signedInClient();
    const restarted = await restartedClient();
    restarted.access = null;
    bed.service.controls.failNext({ status: 500, path: '/api/token', ...(error ? { error } : {}) });
    await expect(restarted.accessToken()).rejects.toThrow(text);
    expect(restarted.getState().status).toBe('signed-in');
    expect(bed.keychain.has(APP_ID)).toBe(true);
  });

  it('a keychain item that is not JSON leaves the client signed out', async () => {
    bed.keychain.set(APP_ID, 'not json');
    const restarted = await restartedClient();
    expect(restarted.getState()).toEqual({ status: 'signed-out' });
  });
});

describe('offline and sign-out', () => {
  it('a start without network is offline; signing out then sends no logout', async () => {
    await signedInClient();
    bed.service.controls.failNext({ drop: true, path: '/api/token' });
    const restarted = await restartedClient();
    expect(restarted.getState()).toMatchObject({ status: 'signed-in', offline: true });
    await expect(restarted.syncNow()).resolves.toBeUndefined();
    bed.service.controls.failNext({ drop: true, path: '/api/vault' });
    await expect(restarted.syncNow()).rejects.toBeInstanceOf(OfflineError);
    expect(restarted.getState().offline).toBe(true);
    restarted.access = null;
    await restarted.signOut();
    expect(restarted.getState()).toEqual({ status: 'signed-out' });
    expect(bed.keychain.size).toBe(0);
    expect(bed.requests('/api/logout')).toEqual([]);
  });

  it('signing out with a token tells the service, which ends the session', async () => {
    await signedInClient();
    const token = await client.accessToken();
    await client.signOut();
    expect(client.getState()).toEqual({ status: 'signed-out' });
    expect(bed.requests('/api/logout')).toEqual(['POST /api/logout 204']);
    const answer = await fetch(`${bed.origin}/api/vault`, { headers: { authorization: `Bearer ${token}` } });
    expect(answer.status).toBe(401);
  });
});
