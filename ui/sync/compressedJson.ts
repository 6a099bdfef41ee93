// Compact JSON as raw DEFLATE bytes (no zlib or gzip framing), and back.
import { deflateSync, inflateSync } from 'fflate';

const encoder = new TextEncoder();
// Not fatal: invalid UTF-8 reads as replacement characters.
const decoder = new TextDecoder();

export function deflateJson(value: unknown, level: 6 | 9): Uint8Array<ArrayBuffer> {
  return deflateSync(encoder.encode(JSON.stringify(value)), { level });
}

export function inflateJson(bytes: Uint8Array): unknown {
  return JSON.parse(decoder.decode(inflateSync(bytes)));
}
