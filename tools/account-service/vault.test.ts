// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { send, signIn, startService, VAULT_INPUT } from './test-helpers.js';

describe('vault', () => {
  it('is null until set up, then comes back with its id; a second setup answers 409', async () => {
    const { origin, service } = await startService();
    const { access_token: token } = await signIn(origin);
    expect(await (await send(origin, 'GET', '/api/vault', token)).json()).toEqual({ vault: null });

    const created = await send(origin, 'PUT', '/api/vault', token, VAULT_INPUT);
    expect(created.status).toBe(200);
    const { id } = (await created.json()) as { id: string };
    expect(id).toMatch(/^[A-Za-z0-9_-]+$/);
    expect(await (await send(origin, 'GET', '/api/vault', token)).json()).toEqual({ vault: { id, ...VAULT_INPUT } });

    const again = await send(origin, 'PUT', '/api/vault', token, { ...VAULT_INPUT, salt: 'b3RoZXI' });
    expect([again.status, await again.json()]).toEqual([409, { error: expect.any(String) }]);
    expect(service.controls.vault()?.salt).toBe(VAULT_INPUT.salt);
  });

  it('belongs to the user who set it up', async () => {
    const { origin, service } = await startService();
    const first = await signIn(origin);
    await send(origin, 'PUT', '/api/vault', first.access_token, VAULT_INPUT);
    service.controls.setUser({ id: 'user-2', displayName: 'Second' });
    const second = await signIn(origin);
    expect(second.user).toEqual({ id: 'user-2', displayName: 'Second' });
    expect(await (await send(origin, 'GET', '/api/vault', second.access_token)).json()).toEqual({ vault: null });
    expect((await send(origin, 'PUT', '/api/vault', second.access_token, VAULT_INPUT)).status).toBe(200);
  });

  it.each([
    ['no salt', { ...VAULT_INPUT, salt: undefined }],
    ['iterations that are not a whole number', { ...VAULT_INPUT, kdf: { name: 'PBKDF2-SHA256', iterations: 1.5 } }],
    ['a check without ct', { ...VAULT_INPUT, check: { iv: 'aXZpdml2aXZpdml2' } }],
    ['an array', [VAULT_INPUT]],
  ])('answers 400 to a setup with %s and keeps no vault', async (_name, body) => {
    const { origin, service } = await startService();
    const { access_token: token } = await signIn(origin);
    expect((await send(origin, 'PUT', '/api/vault', token, body)).status).toBe(400);
    expect(service.controls.vault()).toBeNull();
  });
});
