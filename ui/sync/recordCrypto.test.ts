import { createHmac } from 'node:crypto';

import { describe, expect, it } from 'vitest';

import { base64UrlToBytes, bytesToBase64Url } from '../account/base64url';
import { openBytes, RECORD_ID_LABEL, recordAad, recordIdFor, sealBytes } from './recordCrypto';
import type { SyncContext } from './types';

const context: SyncContext = {
  userId: 'user-1',
  appId: 'quillet',
  vaultId: 'vault-1',
  key: new Uint8Array(32).fill(7),
};

describe('base64url', () => {
  it('encodes more than one slice exactly as plain base64url does', () => {
    const bytes = new Uint8Array(100_000).map((_, i) => (i * 7919) % 256);
    const expected = Buffer.from(bytes).toString('base64url');
    expect(bytesToBase64Url(bytes)).toBe(expected);
    expect(bytesToBase64Url(bytes.buffer)).toBe(expected);
    expect(base64UrlToBytes(expected)).toEqual(bytes);
  });

  it.each([
    [0, 0],
    [18, 24],
  ])('%i bytes give %i characters', (count, length) => {
    const text = bytesToBase64Url(new Uint8Array(count).fill(0xff));
    expect(text).toHaveLength(length);
    expect(text).not.toContain('=');
  });

  it.each(['abcde', 'a', 'ab!c'])('%j is malformed', (text) => {
    expect(() => base64UrlToBytes(text)).toThrow();
  });
});

describe('record ids', () => {
  it('are the first 18 bytes of the HMAC of the label and the note id, 24 characters', async () => {
    const mac = createHmac('sha256', context.key).update(`${RECORD_ID_LABEL}n\u00e91`).digest();
    const rid = await recordIdFor(context, 'n\u00e91');
    expect(rid).toBe(mac.subarray(0, 18).toString('base64url'));
    expect(rid).toMatch(/^[\w-]{24}$/);
    expect(RECORD_ID_LABEL).toBe('com.quillet.app.rid|');
    const otherKey = { ...context, key: new Uint8Array(32).fill(8) };
    expect(await recordIdFor(otherKey, 'n\u00e91')).not.toBe(rid);
  });
});

describe('sealed bytes', () => {
  it('open under the same key and AAD only', async () => {
    const aad = recordAad(context, 'rid');
    expect(new TextDecoder().decode(aad)).toBe('user-1|quillet|rid');
    const box = await sealBytes(context, new Uint8Array([1, 2, 3]), aad);
    expect(box.iv).toHaveLength(16);
    expect(base64UrlToBytes(box.ct)).toHaveLength(3 + 16);
    expect([...(await openBytes(context, box, aad))]).toEqual([1, 2, 3]);
    await expect(openBytes(context, box, recordAad(context, 'other'))).rejects.toThrow();
    await expect(openBytes({ ...context, key: new Uint8Array(32) }, box, aad)).rejects.toThrow();
    const altered = (box.ct.startsWith('A') ? 'B' : 'A') + box.ct.slice(1);
    await expect(openBytes(context, { iv: box.iv, ct: altered }, aad)).rejects.toThrow();
  });
});
