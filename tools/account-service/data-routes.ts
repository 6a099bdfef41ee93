import { isBase64Url } from './encoding.js';
import { errorAnswer, HttpError, isObject, jsonAnswer, type Answer } from './http-io.js';
import type { AccountStore, SyncRecord, VaultInfo } from './store.js';

/** What a data route gets: the signed-in user, the request, and its body on demand. */
export interface DataRequest {
  store: AccountStore;
  userId: string;
  method: string;
  query: URLSearchParams;
  body: () => Promise<unknown>;
  pageSize: number;
}

const VAULT_CHANGED = 'The encrypted sync vault has changed.';

function isSealedBox(value: unknown): value is { iv: string; ct: string } {
  return isObject(value) && isBase64Url(value.iv) && isBase64Url(value.ct);
}

function vaultInput(body: unknown): Omit<VaultInfo, 'id'> | null {
  if (!isObject(body) || !isBase64Url(body.salt) || !isSealedBox(body.check) || !isObject(body.kdf)) return null;
  const { name, iterations } = body.kdf;
  if (typeof name !== 'string' || !Number.isSafeInteger(iterations) || (iterations as number) < 1) return null;
  return { salt: body.salt, kdf: { name, iterations: iterations as number }, check: body.check };
}

function isSyncRecord(value: unknown): value is SyncRecord {
  return (
    isObject(value) &&
    isBase64Url(value.rid) &&
    typeof value.updatedAt === 'number' &&
    Number.isFinite(value.updatedAt) &&
    typeof value.vid === 'string' &&
    isBase64Url(value.iv) &&
    isBase64Url(value.ct)
  );
}

export async function vaultRoute(request: DataRequest): Promise<Answer> {
  const { store, userId } = request;
  if (request.method === 'GET') return jsonAnswer(200, { vault: store.vault(userId) });
  const input = vaultInput(await request.body());
  if (!input) return errorAnswer(400, 'The vault needs salt, kdf {name, iterations} and check {iv, ct}.');
  const id = store.createVault(userId, input);
  return id === null ? errorAnswer(409, 'Encrypted sync is set up already.') : jsonAnswer(200, { id });
}

function cursor(query: URLSearchParams): number {
  const since = query.get('since') ?? '0';
  if (!/^\d{1,15}$/.test(since)) throw new HttpError(400, 'since must be a cursor from an earlier page.');
  return Number(since);
}

function limit(query: URLSearchParams, pageSize: number): number {
  const text = query.get('limit');
  if (text === null) return pageSize;
  if (!/^\d{1,6}$/.test(text) || Number(text) < 1) throw new HttpError(400, 'limit must be a positive whole number.');
  return Math.min(Number(text), pageSize);
}

export async function recordsRoute(request: DataRequest, app: string): Promise<Answer> {
  const { store, userId, query } = request;
  if (request.method === 'GET') {
    return jsonAnswer(200, store.pullRecords(userId, app, cursor(query), limit(query, request.pageSize)));
  }
  const body = await request.body();
  const records = isObject(body) ? body.records : undefined;
  if (!Array.isArray(records) || !records.every(isSyncRecord)) {
    return errorAnswer(400, 'Each record needs rid, updatedAt, vid, iv and ct.');
  }
  const results = store.pushRecords(userId, app, records);
  return results ? jsonAnswer(200, { results }) : errorAnswer(409, VAULT_CHANGED);
}

export async function settingsRoute(request: DataRequest, app: string): Promise<Answer> {
  const { store, userId } = request;
  if (request.method === 'GET') return jsonAnswer(200, { data: store.settings(userId, app) });
  const body = await request.body();
  const data = isObject(body) ? body.data : undefined;
  if (!isObject(data) || typeof data.vid !== 'string') return errorAnswer(400, 'data must be an object with a vid.');
  const kept = store.putSettings(userId, app, { ...data, vid: data.vid });
  return kept ? jsonAnswer(200, {}) : errorAnswer(409, VAULT_CHANGED);
}

export interface DataRoute {
  methods: string[];
  handle: (request: DataRequest) => Promise<Answer>;
}

/** The app id that follows a prefix as one path segment, or null. */
function appAfter(path: string, prefix: string): string | null {
  if (!path.startsWith(prefix)) return null;
  let app: string;
  try {
    app = decodeURIComponent(path.slice(prefix.length));
  } catch {
    return null;
  }
  return app !== '' && !app.includes('/') ? app : null;
}

export function dataRouteFor(path: string): DataRoute | null {
  if (path === '/api/vault') return { methods: ['GET', 'PUT'], handle: vaultRoute };
  const recordsApp = appAfter(path, '/api/records/');
  if (recordsApp !== null) {
    return { methods: ['GET', 'POST'], handle: (request) => recordsRoute(request, recordsApp) };
  }
  const settingsApp = appAfter(path, '/api/settings/');
  if (settingsApp !== null) {
    return { methods: ['GET', 'PUT'], handle: (request) => settingsRoute(request, settingsApp) };
  }
  return null;
}
