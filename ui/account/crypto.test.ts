import { describe, expect, it } from 'vitest';

import { base64UrlToBytes, bytesToBase64Url, randomBase64Url } from './base64url';
import { openText, sealText, sha256Base64Url } from './crypto';
import { parseSecret, secretText } from './secret';
import { deriveVaultKey } from './vaultKey';

describe('base64url', () => {
  it.each([
    [[], ''],
    [[0xfb], '-w'],
    [[0xfb, 0xff], '-_8'],
    [[0xfb, 0xff, 0xbf], '-_-_'],
    [[1, 2, 3, 4], 'AQIDBA'],
  ])('%j <-> %s', (bytes, text) => {
    expect(bytesToBase64Url(new Uint8Array(bytes))).toBe(text);
    expect([...base64UrlToBytes(text)]).toEqual(bytes);
  });

  it('random values have the lengths the sign-in relies on', () => {
    expect(randomBase64Url(48)).toMatch(/^[A-Za-z0-9_-]{64}$/);
    expect(randomBase64Url(16)).toMatch(/^[A-Za-z0-9_-]{22}$/);
  });

  it('malformed text throws', () => {
    expect(() => base64UrlToBytes('a!b')).toThrow();
  });

  it('hashes the UTF-8 bytes of the text', async () => {
    expect(await sha256Base64Url('na\u00efve')).toBe('-G_Yneh6hIpFv-d3CNkaXS_0i45KS5ivUWWvgmkviSg');
  });
});

describe('sealed boxes', () => {
  const key = new Uint8Array(32).fill(7);

  it('open what was sealed, with a fresh IV each time', async () => {
    const a = await sealText(key, 'héllo', 'u|quillet');
    const b = await sealText(key, 'héllo', 'u|quillet');
    expect(base64UrlToBytes(a.iv)).toHaveLength(12);
    expect(base64UrlToBytes(a.ct)).toHaveLength(new TextEncoder().encode('héllo').length + 16);
    expect(a.iv).not.toBe(b.iv);
    expect(await openText(key, a, 'u|quillet')).toBe('héllo');
  });

  it.each([
    ['another key', new Uint8Array(32).fill(8), 'u|quillet', (ct: string) => ct],
    ['other additional data', new Uint8Array(32).fill(7), 'v|quillet', (ct: string) => ct],
    [
      'altered bytes',
      new Uint8Array(32).fill(7),
      'u|quillet',
      (ct: string) => (ct[0] === 'A' ? 'B' : 'A') + ct.slice(1),
    ],
  ])('fail to open with %s', async (_name, openKey, aad, alter) => {
    const box = await sealText(key, 'secret', 'u|quillet');
    await expect(openText(openKey, { iv: box.iv, ct: alter(box.ct) }, aad)).rejects.toThrow();
  });
});

describe('vault key derivation', () => {
  it('composed and decomposed letters give the same 32-byte key; another salt another key', async () => {
    const salt = bytesToBase64Url(new Uint8Array(16).fill(3));
    const composed = await deriveVaultKey('caf\u00e9 au lait', salt, 600000);
    const decomposed = await deriveVaultKey('cafe\u0301 au lait', salt, 600000);
    const otherSalt = await deriveVaultKey('caf\u00e9 au lait', bytesToBase64Url(new Uint8Array(16)), 600000);
    expect(composed).toHaveLength(32);
    expect(decomposed).toEqual(composed);
    expect(otherSalt).not.toEqual(composed);
  });
});

describe('account secret text', () => {
  it('keeps its key order and the vault members only in pairs', () => {
    const text = secretText({ vaultId: 'v', userId: 'u', vaultKey: 'k', displayName: 'D', refreshToken: 'r' });
    expect(text).toBe('{"refreshToken":"r","displayName":"D","userId":"u","vaultKey":"k","vaultId":"v"}');
    expect(secretText({ refreshToken: 'r', displayName: 'D', userId: 'u', vaultKey: 'k' })).toBe(
      '{"refreshToken":"r","displayName":"D","userId":"u"}',
    );
    expect(parseSecret(text)).toEqual(JSON.parse(text));
  });

  it.each(['not json', 'null', '"text"', '{"refreshToken":"r"}'])('%s is no secret', (text) => {
    expect(parseSecret(text)).toBeNull();
  });
});
