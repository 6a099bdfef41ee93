import { afterEach, describe, expect, it, vi } from 'vitest';

import { PhysicalPosition, PhysicalSize } from './dpi';
import type { HostEvent } from './bridge';
import { listen, once } from './event';
import { installFakeBridge } from './testing/fakeBridge';
import { currentHostWindow } from './window';

afterEach(() => {
  delete window.hostBridge;
});

describe('listen and once', () => {
  it('listen delivers every event until unsubscribed', async () => {
    const bridge = installFakeBridge();
    const payloads: unknown[] = [];
    const unlisten = await listen('notes-changed', (event) => payloads.push(event.payload));
    bridge.deliver('notes-changed', 'a');
    bridge.deliver('other', 'x');
    bridge.deliver('notes-changed', 'b');
    unlisten();
    bridge.deliver('notes-changed', 'c');
    expect(payloads).toEqual(['a', 'b']);
    expect(bridge.subscriberCount('notes-changed')).toBe(0);
  });

  it('once handles the first event only and unsubscribes as it arrives', async () => {
    const bridge = installFakeBridge();
    const handler = vi.fn();
    await once('app-open-path', handler);
    bridge.deliver('app-open-path', ['/a.quillet']);
    bridge.deliver('app-open-path', ['/b.quillet']);
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler).toHaveBeenCalledWith({ event: 'app-open-path', id: 1, payload: ['/a.quillet'] });
    expect(bridge.unlisten).toHaveBeenCalledTimes(1);
    expect(bridge.subscriberCount('app-open-path')).toBe(0);
  });

  it('once can be unsubscribed before any event', async () => {
    const bridge = installFakeBridge();
    const handler = vi.fn();
    const unlisten = await once('app-open-path', handler);
    unlisten();
    bridge.deliver('app-open-path', []);
    expect(handler).not.toHaveBeenCalled();
    expect(bridge.subscriberCount('app-open-path')).toBe(0);
  });

  it('once unsubscribes an event that arrives before the subscription is confirmed', async () => {
    const bridge = installFakeBridge();
    bridge.listen = vi.fn(async (event: string, handler: (event: HostEvent) => void) => {
      handler({ event, id: 9, payload: 'early' });
      return 9;
    });
    const handler = vi.fn();
    await once('vt-account-callback', handler);
    expect(handler).toHaveBeenCalledTimes(1);
    expect(bridge.unlisten).toHaveBeenCalledWith('vt-account-callback', 9);
  });
});

describe('window events', () => {
  it.each([
    {
      name: 'host:window-moved',
      subscribe: (handler: (value: unknown) => void) => currentHostWindow().onWindowMoved(handler),
      payload: { x: -200, y: 35 },
      value: new PhysicalPosition(-200, 35),
    },
    {
      name: 'host:window-resized',
      subscribe: (handler: (value: unknown) => void) => currentHostWindow().onWindowResized(handler),
      payload: { width: 640, height: 88 },
      value: new PhysicalSize(640, 88),
    },
  ])('$name reaches the handler as a physical value until unsubscribed', async (item) => {
    const { name, subscribe, payload, value } = item;
    const bridge = installFakeBridge();
    const handler = vi.fn();
    const unlisten = await subscribe(handler);
    expect(bridge.listen).toHaveBeenCalledWith(name, expect.any(Function));
    bridge.deliver(name, payload);
    unlisten();
    bridge.deliver(name, payload);
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler.mock.calls[0]?.[0]).toStrictEqual(value);
    expect(bridge.subscriberCount(name)).toBe(0);
  });
});
