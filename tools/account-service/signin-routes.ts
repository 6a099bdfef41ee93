import { isBase64Url } from './encoding.js';
import { errorAnswer, isObject, jsonAnswer, type Answer } from './http-io.js';
import type { AccountStore } from './store.js';

const VERIFIER = /^[A-Za-z0-9._~-]{43,128}$/;

/** Only the program's own loopback listener may receive a sign-in code. */
function loopbackRedirect(text: string | null): URL | null {
  if (text === null || !text.startsWith('http://127.0.0.1:')) return null;
  try {
    const url = new URL(text);
    return url.hostname === '127.0.0.1' && url.username === '' && url.password === '' ? url : null;
  } catch {
    return null;
  }
}

function redirect(to: URL, params: Record<string, string | null>): Answer {
  for (const [key, value] of Object.entries(params)) if (value !== null) to.searchParams.set(key, value);
  const location = to.toString();
  return { status: 302, headers: { location }, text: `Continue at ${location}\n` };
}

/** Signs in the current user at once, unless `decline` (asked only for a well-formed request) says no. */
export function authorize(store: AccountStore, query: URLSearchParams, decline: () => boolean): Answer {
  const target = loopbackRedirect(query.get('redirect_uri'));
  if (!target) return { status: 400, text: 'redirect_uri must be http://127.0.0.1:<port>/...\n' };
  const state = query.get('state');
  const app = query.get('app');
  const challenge = query.get('code_challenge');
  if (!app || query.get('code_challenge_method') !== 'S256' || !isBase64Url(challenge) || challenge.length !== 43) {
    return redirect(target, { error: 'invalid_request', state });
  }
  if (decline()) return redirect(target, { error: 'access_denied', state });
  const code = store.issueCode({
    userId: store.currentUser.id,
    app,
    redirectUri: query.get('redirect_uri') ?? '',
    challenge,
    device: query.get('device') ?? '',
  });
  return redirect(target, { code, state });
}

export function token(store: AccountStore, body: unknown): Answer {
  if (!isObject(body)) return errorAnswer(400, 'The request body must be a JSON object.');
  if (body.grant_type === 'authorization_code') {
    const { code, code_verifier: verifier, redirect_uri: redirectUri, app } = body;
    const tokens =
      typeof code === 'string' &&
      store.exchangeCode({
        code,
        verifier: typeof verifier === 'string' && VERIFIER.test(verifier) ? verifier : null,
        redirectUri: typeof redirectUri === 'string' ? redirectUri : null,
        app: typeof app === 'string' ? app : null,
      });
    return tokens ? jsonAnswer(200, tokens) : errorAnswer(400, 'The sign-in code is not valid. Sign in again.');
  }
  if (body.grant_type === 'refresh_token') {
    const tokens = typeof body.refresh_token === 'string' && store.refresh(body.refresh_token);
    return tokens ? jsonAnswer(200, tokens) : errorAnswer(400, 'The refresh token is no longer valid.');
  }
  return errorAnswer(400, 'Unsupported grant_type.');
}
