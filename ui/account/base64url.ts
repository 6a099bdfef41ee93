// Byte values inside JSON are base64url without trailing "=".

// Large enough to be quick, small enough for one String.fromCharCode call's argument list.
const SLICE_BYTES = 32768;

export function bytesToBase64Url(input: Uint8Array | ArrayBuffer): string {
  const bytes = ArrayBuffer.isView(input) ? input : new Uint8Array(input);
  const slices: string[] = [];
  for (let start = 0; start < bytes.length; start += SLICE_BYTES) {
    slices.push(String.fromCharCode(...bytes.subarray(start, start + SLICE_BYTES)));
  }
  return btoa(slices.join('')).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// Malformed text throws.
export function base64UrlToBytes(text: string): Uint8Array<ArrayBuffer> {
  // No padding can make such a length whole.
  if (text.length % 4 === 1) throw new Error('malformed base64url');
  const standard = text.replace(/-/g, '+').replace(/_/g, '/');
  const binary = atob(standard + '='.repeat((4 - (standard.length % 4)) % 4));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function randomBase64Url(n: number): string {
  return bytesToBase64Url(crypto.getRandomValues(new Uint8Array(n)));
}
