import { createHash, randomBytes } from 'node:crypto';
import { afterEach } from 'vitest';
import { createAccountService, type AccountService, type AccountServiceOptions } from './service.js';
import type { TokenResponse } from './store.js';

export const REDIRECT = 'http://127.0.0.1:45999/callback';

/** A vault setup body; the service does not open the check value. */
export const VAULT_INPUT = {
  salt: 'c2FsdHNhbHRzYWx0c2FsdA',
  kdf: { name: 'PBKDF2-SHA256', iterations: 600000 },
  check: { iv: 'aXZpdml2aXZpdml2', ct: 'Y2lwaGVydGV4dA' },
};

export interface Running {
  service: AccountService;
  origin: string;
}

const running: AccountService[] = [];
afterEach(async () => {
  await Promise.all(running.splice(0).map((service) => service.stop()));
});

/** A service on a free loopback port, stopped after the test. */
export async function startService(options: AccountServiceOptions = {}): Promise<Running> {
  const service = createAccountService(options);
  running.push(service);
  const { origin } = await service.start();
  return { service, origin };
}

export function pkcePair(): { verifier: string; challenge: string } {
  const verifier = randomBytes(48).toString('base64url');
  return { verifier, challenge: createHash('sha256').update(verifier).digest('base64url') };
}

export function authorizeUrl(origin: string, query: Record<string, string>): string {
  return `${origin}/app/authorize?${new URLSearchParams(query).toString()}`;
}

/** The authorize step as the browser makes it: the redirect is not followed. */
export async function authorizeStep(origin: string, challenge: string, state = 'st4te'): Promise<URL> {
  const query = {
    app: 'quillet',
    redirect_uri: REDIRECT,
    state,
    code_challenge: challenge,
    code_challenge_method: 'S256',
    device: 'Test PC',
  };
  const answer = await fetch(authorizeUrl(origin, query), { redirect: 'manual' });
  if (answer.status !== 302) throw new Error(`authorize answered ${answer.status}`);
  return new URL(answer.headers.get('location') ?? '');
}

export function postJson(origin: string, path: string, body: unknown, token?: string): Promise<Response> {
  const headers: Record<string, string> = { 'content-type': 'application/json' };
  if (token !== undefined) headers.authorization = `Bearer ${token}`;
  return fetch(origin + path, { method: 'POST', headers, body: JSON.stringify(body) });
}

export function send(origin: string, method: string, path: string, token: string, body?: unknown): Promise<Response> {
  const headers: Record<string, string> = { authorization: `Bearer ${token}` };
  if (body !== undefined) headers['content-type'] = 'application/json';
  return fetch(origin + path, { method, headers, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
}

export function refreshWith(origin: string, refreshToken: string): Promise<Response> {
  return postJson(origin, '/api/token', { grant_type: 'refresh_token', refresh_token: refreshToken });
}

/** POST /control/<name> as another process sends it. */
export function postControl(origin: string, name: string, body: string, type = 'application/json'): Promise<Response> {
  return fetch(`${origin}/control/${name}`, { method: 'POST', headers: { 'content-type': type }, body });
}

/** The whole sign-in: authorize, then the code exchange. */
export async function signIn(origin: string): Promise<TokenResponse> {
  const { verifier, challenge } = pkcePair();
  const location = await authorizeStep(origin, challenge);
  const answer = await postJson(origin, '/api/token', {
    grant_type: 'authorization_code',
    code: location.searchParams.get('code'),
    code_verifier: verifier,
    redirect_uri: REDIRECT,
    app: 'quillet',
  });
  if (answer.status !== 200) throw new Error(`token answered ${answer.status}`);
  return (await answer.json()) as TokenResponse;
}
