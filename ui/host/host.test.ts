import { afterEach, describe, expect, it, vi } from 'vitest';

import type { HostBridge, HostEvent } from './bridge';
import { hostInvoke, hostListen, NO_HOST_ERROR } from './index';

function fakeBridge(overrides: Partial<HostBridge> = {}): HostBridge {
  const bridge: HostBridge = {
    invoke: vi.fn(async () => 'answer'),
    listen: vi.fn(async () => 7),
    unlisten: vi.fn(async () => undefined),
    ...overrides,
  };
  window.hostBridge = bridge;
  return bridge;
}

afterEach(() => {
  delete window.hostBridge;
});

describe('hostInvoke', () => {
  it('passes the command, arguments and options to the bridge and gives its answer', async () => {
    const bridge = fakeBridge();
    const bytes = new Uint8Array([1, 2, 3]);
    const options = { headers: { 'x-path': '%2Ftmp%2Fa.quillet' } };
    await expect(hostInvoke('write_file_bytes', bytes, options)).resolves.toBe('answer');
    expect(bridge.invoke).toHaveBeenCalledWith('write_file_bytes', bytes, options);
    await hostInvoke('list_notes');
    expect(bridge.invoke).toHaveBeenLastCalledWith('list_notes', undefined, undefined);
  });

  it('rejects with the plain error text of the command', async () => {
    fakeBridge({ invoke: vi.fn(() => Promise.reject('Note not found')) });
    await expect(hostInvoke('get_note', { id: 'x' })).rejects.toBe('Note not found');
  });

  it('rejects without the host', async () => {
    await expect(hostInvoke('list_notes')).rejects.toBe(NO_HOST_ERROR);
  });
});

describe('hostListen', () => {
  it('delivers events until unsubscribed, then unlistens once', async () => {
    let deliver: (event: HostEvent) => void = () => undefined;
    const bridge = fakeBridge({
      listen: vi.fn(async (_name: string, handler: (event: HostEvent) => void) => {
        deliver = handler;
        return 7;
      }),
    });
    const received: unknown[] = [];
    const unlisten = await hostListen<string>('notes-changed', (event) => received.push(event.payload));
    expect(bridge.listen).toHaveBeenCalledWith('notes-changed', expect.any(Function));

    deliver({ event: 'notes-changed', id: 7, payload: 'w1' });
    unlisten();
    unlisten();
    deliver({ event: 'notes-changed', id: 7, payload: 'late' });

    expect(received).toEqual(['w1']);
    expect(bridge.unlisten).toHaveBeenCalledTimes(1);
    expect(bridge.unlisten).toHaveBeenCalledWith('notes-changed', 7);
  });

  it('keeps a refused unlisten from surfacing as an unhandled rejection', async () => {
    fakeBridge({ unlisten: vi.fn(() => Promise.reject('Command plugin:event|unlisten not allowed by ACL')) });
    const unlisten = await hostListen('app-open-path', () => undefined);
    expect(() => unlisten()).not.toThrow();
    await Promise.resolve();
  });

  it('rejects without the host', async () => {
    await expect(hostListen('notes-changed', () => undefined)).rejects.toBe(NO_HOST_ERROR);
  });
});
