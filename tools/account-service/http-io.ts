import type { IncomingMessage, ServerResponse } from 'node:http';

/** One answer to one request; `body` goes out as JSON, `text` as plain text. */
export interface Answer {
  status: number;
  body?: unknown;
  text?: string;
  headers?: Record<string, string>;
}

export function jsonAnswer(status: number, body: unknown): Answer {
  return { status, body };
}

export function errorAnswer(status: number, error: string): Answer {
  return { status, body: { error } };
}

/** A request that ends with an error answer; thrown from deep inside a handler. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
  }
}

/**
 * The body parsed as JSON; too large gives 413, not JSON gives 400. A body that is too large is still read to its
 * end (and dropped), so the client gets the answer rather than a reset connection.
 */
export async function readJsonBody(request: IncomingMessage, limitBytes: number): Promise<unknown> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of request as AsyncIterable<Buffer>) {
    size += chunk.length;
    if (size <= limitBytes) chunks.push(chunk);
  }
  if (size > limitBytes) throw new HttpError(413, 'The request is too large.');
  try {
    return JSON.parse(Buffer.concat(chunks).toString('utf8')) as unknown;
  } catch {
    throw new HttpError(400, 'The request body is not JSON.');
  }
}

export function writeAnswer(response: ServerResponse, answer: Answer, headers: Record<string, string>): void {
  const all: Record<string, string> = { ...headers, ...answer.headers };
  let payload: string | undefined;
  if (answer.body !== undefined) {
    payload = JSON.stringify(answer.body);
    all['content-type'] = 'application/json';
  } else if (answer.text !== undefined) {
    payload = answer.text;
    all['content-type'] = 'text/plain; charset=utf-8';
  }
  if (payload !== undefined) all['content-length'] = String(Buffer.byteLength(payload));
  response.writeHead(answer.status, all);
  response.end(payload);
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
