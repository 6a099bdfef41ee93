import { base64UrlToBytes, bytesToBase64Url } from './base64url';
import type { SealedBox } from './types';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export async function sha256Base64Url(text: string): Promise<string> {
  return bytesToBase64Url(new Uint8Array(await crypto.subtle.digest('SHA-256', encoder.encode(text))));
}

export function importAesKey(keyBytes: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', keyBytes, { name: 'AES-GCM' }, false, ['encrypt', 'decrypt']);
}

export async function sealText(keyBytes: Uint8Array<ArrayBuffer>, text: string, aad: string): Promise<SealedBox> {
  const key = await importAesKey(keyBytes);
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const ct = await crypto.subtle.encrypt(
    { name: 'AES-GCM', iv, additionalData: encoder.encode(aad), tagLength: 128 },
    key,
    encoder.encode(text),
  );
  return { iv: bytesToBase64Url(iv), ct: bytesToBase64Url(new Uint8Array(ct)) };
}

// Fails on a wrong key, wrong additional data or altered bytes.
export async function openText(keyBytes: Uint8Array<ArrayBuffer>, box: SealedBox, aad: string): Promise<string> {
  const key = await importAesKey(keyBytes);
  const plain = await crypto.subtle.decrypt(
    { name: 'AES-GCM', iv: base64UrlToBytes(box.iv), additionalData: encoder.encode(aad), tagLength: 128 },
    key,
    base64UrlToBytes(box.ct),
  );
  return decoder.decode(plain);
}

export function sameJson(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}
