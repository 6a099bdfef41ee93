import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { dataRouteFor } from './data-routes.js';
import { controlNames, createControls, type Controls } from './controls.js';
import { FailureSwitches } from './failures.js';
import { errorAnswer, HttpError, jsonAnswer, readJsonBody, writeAnswer, type Answer } from './http-io.js';
import { authorize, token } from './signin-routes.js';
import { AccountStore, type User } from './store.js';

export interface AccountServiceOptions {
  /** The user that the sign-in page signs in; default "user-1", "Test User". */
  user?: User;
  /** Lifetime of access tokens in seconds; default 3600. */
  accessTokenSeconds?: number;
  /** Most records in one pulled page; default 50. */
  pageSize?: number;
  /** Page origins besides the app's own that may call the service. */
  origins?: string[];
  /** Keep the data in this JSON file across restarts. */
  dataFile?: string;
  /** Clock in ms; default the wall clock. */
  now?: () => number;
  /** Offer the controls as POST /control/<name> with a JSON array of arguments (for other processes). */
  httpControls?: boolean;
}

export interface AccountService {
  start(port?: number): Promise<{ origin: string; port: number }>;
  stop(): Promise<void>;
  controls: Controls;
}

export interface RequestLogEntry {
  method: string;
  path: string;
  /** 0 when the connection was closed without an answer. */
  status: number;
}

export const APP_ORIGIN = 'quillet://localhost';
export const DEFAULT_USER: User = { id: 'user-1', displayName: 'Test User' };
const MAX_BODY_BYTES = 8 * 1024 * 1024;

type HeaderMap = Record<string, string>;

function methodNotAllowed(methods: string[]): Answer {
  return { ...errorAnswer(405, `Use ${methods.join(' or ')}.`), headers: { allow: methods.join(', ') } };
}

function bearer(header: string | undefined): string | null {
  const match = /^Bearer +(\S+)$/i.exec(header ?? '');
  return match?.[1] ?? null;
}

export function createAccountService(options: AccountServiceOptions = {}): AccountService {
  const store = new AccountStore({
    user: options.user ?? DEFAULT_USER,
    accessTokenSeconds: options.accessTokenSeconds ?? 3600,
    now: options.now ?? Date.now,
    ...(options.dataFile === undefined ? {} : { dataFile: options.dataFile }),
  });
  const failures = new FailureSwitches();
  const log: RequestLogEntry[] = [];
  const pageSize = options.pageSize ?? 50;
  const origins = new Set([APP_ORIGIN, ...(options.origins ?? [])]);
  let declines = 0;
  const controls = createControls({
    store,
    failures,
    log,
    decline: (count) => {
      declines += count;
    },
    reset: () => {
      declines = 0;
    },
  });

  function takeDecline(): boolean {
    if (declines === 0) return false;
    declines -= 1;
    return true;
  }

  async function route(request: IncomingMessage, method: string, url: URL): Promise<Answer> {
    const path = url.pathname;
    const body = () => readJsonBody(request, MAX_BODY_BYTES);
    if (path === '/app/authorize') {
      if (method !== 'GET') return methodNotAllowed(['GET']);
      return authorize(store, url.searchParams, takeDecline);
    }
    if (path === '/api/token') {
      if (method !== 'POST') return methodNotAllowed(['POST']);
      return token(store, await body());
    }
    if (!path.startsWith('/api/')) return errorAnswer(404, 'Not found.');
    const accessToken = bearer(request.headers.authorization);
    if (path === '/api/logout' && method === 'POST') {
      return accessToken !== null && store.logout(accessToken)
        ? { status: 204 }
        : errorAnswer(401, 'The access token is not valid.');
    }
    const userId = accessToken === null ? null : store.authenticate(accessToken);
    if (userId === null) return errorAnswer(401, 'The access token is not valid.');
    const found = dataRouteFor(path);
    if (!found) return errorAnswer(404, 'Not found.');
    if (!found.methods.includes(method)) return methodNotAllowed(found.methods);
    return found.handle({ store, userId, method, query: url.searchParams, body, pageSize });
  }

  function corsHeaders(origin: string | undefined): HeaderMap {
    return origin !== undefined && origins.has(origin)
      ? { 'access-control-allow-origin': origin, vary: 'Origin' }
      : { vary: 'Origin' };
  }

  async function answerControl(request: IncomingMessage, response: ServerResponse, name: string): Promise<void> {
    type Control = (...args: unknown[]) => unknown;
    const control = controlNames.includes(name) ? (controls[name as keyof Controls] as Control) : null;
    let answer: Answer;
    if (!control) answer = errorAnswer(404, 'No such control.');
    else if (request.method !== 'POST' || request.headers['content-type'] !== 'application/json') {
      // A page cannot send this without a preflight, which is refused.
      answer = errorAnswer(405, 'Use POST with content-type application/json.');
    } else {
      try {
        const args = await readJsonBody(request, MAX_BODY_BYTES);
        if (!Array.isArray(args)) throw new HttpError(400, 'The body must be a JSON array of arguments.');
        answer = { status: 200, body: { result: control(...args) ?? null } };
      } catch (error) {
        answer = errorAnswer(error instanceof HttpError ? error.status : 400, (error as Error).message);
      }
    }
    writeAnswer(response, answer, {});
  }

  async function handle(request: IncomingMessage, response: ServerResponse, cors: HeaderMap): Promise<void> {
    const method = request.method ?? 'GET';
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    const path = url.pathname;
    if (options.httpControls && path.startsWith('/control/')) {
      if (method === 'OPTIONS') writeAnswer(response, errorAnswer(403, 'Not for pages.'), {});
      else await answerControl(request, response, path.slice('/control/'.length));
      return;
    }
    if (method === 'OPTIONS') {
      const allowed = 'access-control-allow-origin' in cors;
      const preflight: Answer = allowed
        ? {
            status: 204,
            headers: {
              'access-control-allow-methods': 'GET, POST, PUT, OPTIONS',
              'access-control-allow-headers': 'authorization, content-type',
              'access-control-max-age': '600',
            },
          }
        : errorAnswer(403, 'This origin may not call the service.');
      log.push({ method, path, status: preflight.status });
      writeAnswer(response, preflight, cors);
      return;
    }
    const failure = failures.take(method, path);
    if (failure?.drop) {
      log.push({ method, path, status: 0 });
      request.socket.destroy();
      return;
    }
    let answer: Answer;
    if (failure) {
      const { status, error } = failure;
      answer = error === undefined ? jsonAnswer(status, {}) : errorAnswer(status, error);
    } else {
      try {
        answer = await route(request, method, url);
      } catch (error) {
        if (!(error instanceof HttpError)) throw error;
        answer = errorAnswer(error.status, error.message);
      }
    }
    log.push({ method, path, status: answer.status });
    writeAnswer(response, answer, cors);
  }

  const server = createServer((request, response) => {
    const cors = corsHeaders(request.headers.origin);
    handle(request, response, cors).catch((error: unknown) => {
      console.error('account service:', error);
      if (!response.headersSent) writeAnswer(response, errorAnswer(500, 'The account service failed.'), cors);
      else response.destroy();
    });
  });

  return {
    controls,
    start(port = 0) {
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
          server.off('error', reject);
          const bound = (server.address() as AddressInfo).port;
          resolve({ origin: `http://127.0.0.1:${bound}`, port: bound });
        });
      });
    },
    stop() {
      if (!server.listening) return Promise.resolve();
      return new Promise((resolve, reject) => {
        server.close((error) => (error ? reject(error) : resolve()));
        server.closeAllConnections();
      });
    },
  };
}
