// Keyed record ids and the AES-GCM sealing of sync payloads, all under the vault key of the context.
import { base64UrlToBytes, bytesToBase64Url } from '../account/base64url';
import { importAesKey } from '../account/crypto';
import type { SealedBox } from '../account/types';
import type { SyncContext } from './types';

// Fixed for good: every computer of a user must derive the same record id for a note.
export const RECORD_ID_LABEL = 'com.quillet.app.rid|';
const RECORD_ID_BYTES = 18;
const IV_BYTES = 12;

const encoder = new TextEncoder();

export const importRecordKey = importAesKey;

export async function recordIdFor(context: SyncContext, noteId: string): Promise<string> {
  const key = await crypto.subtle.importKey('raw', context.key, { name: 'HMAC', hash: 'SHA-256' }, false, ['sign']);
  const mac = await crypto.subtle.sign('HMAC', key, encoder.encode(RECORD_ID_LABEL + noteId));
  return bytesToBase64Url(new Uint8Array(mac, 0, RECORD_ID_BYTES));
}

// User id, app id and a third member that names what is sealed, joined by "|".
export function contextAad(context: SyncContext, member: string): Uint8Array<ArrayBuffer> {
  return encoder.encode(`${context.userId}|${context.appId}|${member}`);
}

export function recordAad(context: SyncContext, rid: string): Uint8Array<ArrayBuffer> {
  return contextAad(context, rid);
}

export async function sealBytes(
  context: SyncContext,
  plaintext: Uint8Array<ArrayBuffer>,
  aad: Uint8Array<ArrayBuffer>,
): Promise<SealedBox> {
  const key = await importRecordKey(context.key);
  const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const ct = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: aad, tagLength: 128 }, key, plaintext);
  return { iv: bytesToBase64Url(iv), ct: bytesToBase64Url(ct) };
}

// Fails on a wrong key, wrong AAD, altered data or malformed base64url.
export async function openBytes(
  context: SyncContext,
  box: { iv: unknown; ct: unknown },
  aad: Uint8Array<ArrayBuffer>,
): Promise<Uint8Array<ArrayBuffer>> {
  if (typeof box.iv !== 'string' || typeof box.ct !== 'string') throw new Error('not a sealed box');
  const key = await importRecordKey(context.key);
  const plain = await crypto.subtle.decrypt(
    { name: 'AES-GCM', iv: base64UrlToBytes(box.iv), additionalData: aad, tagLength: 128 },
    key,
    base64UrlToBytes(box.ct),
  );
  return new Uint8Array(plain);
}
