import { act, cleanup, render } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { accountClient } from '../account/client';
import { installFakeBridge } from '../host/testing/fakeBridge';
import { getNotesSyncEngine } from './pageEngine';
import { SIGNED_OUT_SYNC_INFO } from './types';
import { useNotesSync } from './useNotesSync';

function Board() {
  const info = useNotesSync();
  return <output>{JSON.stringify(info)}</output>;
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.hostBridge;
});

describe('useNotesSync', () => {
  it('without the desktop host there is no engine and the info is the signed-out one', () => {
    expect(getNotesSyncEngine()).toBeNull();
    const { container } = render(<Board />);
    expect(JSON.parse(container.textContent ?? '')).toEqual(SIGNED_OUT_SYNC_INFO);
  });

  it('runs the page engine while mounted, feeds it changes and the online event, and ends in order', async () => {
    const bridge = installFakeBridge();
    const engine = getNotesSyncEngine()!;
    expect(getNotesSyncEngine()).toBe(engine);
    const order: string[] = [];
    const start = vi.spyOn(engine, 'start');
    const notify = vi.spyOn(engine, 'notifyChange').mockImplementation(() => undefined);
    const online = vi.spyOn(engine, 'online').mockResolvedValue(undefined);
    vi.spyOn(engine, 'stop').mockImplementation(() => void order.push('stop'));
    const subscribe = engine.subscribe.bind(engine);
    vi.spyOn(engine, 'subscribe').mockImplementation((listener) => {
      const unsubscribe = subscribe(listener);
      return () => {
        order.push('info');
        unsubscribe();
      };
    });
    vi.mocked(bridge.unlisten).mockImplementation(async () => void order.push('notes-changed'));
    const removeListener = vi.spyOn(window, 'removeEventListener');
    removeListener.mockImplementation((type) => void (type === 'online' && order.push('online')));

    const { container, unmount } = render(<Board />);
    expect(start).toHaveBeenCalledTimes(1);
    await vi.waitFor(() => expect(bridge.subscriberCount('notes-changed')).toBe(1));
    bridge.deliver('notes-changed', 'another-window');
    expect(notify).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event('online'));
    expect(online).toHaveBeenCalledTimes(1);
    act(() => engine.setInfo({ status: 'off', message: 'shown' }));
    expect(JSON.parse(container.textContent ?? '')).toMatchObject({ status: 'off', message: 'shown' });

    unmount();
    await vi.waitFor(() => expect(order).toEqual(['online', 'notes-changed', 'info', 'stop']));
  });

  it('a strict-mode double mount leaves the engine running with one of each subscription', async () => {
    const bridge = installFakeBridge();
    const engine = getNotesSyncEngine()!;
    engine.stop();
    const accountListeners = accountClient.listeners.size;
    const notify = vi.spyOn(engine, 'notifyChange').mockImplementation(() => undefined);

    const { unmount } = render(
      <StrictMode>
        <Board />
      </StrictMode>,
    );
    expect(engine.stopped).toBe(false);
    expect(engine.listeners.size).toBe(1);
    expect(accountClient.listeners.size).toBe(accountListeners + 1);
    await vi.waitFor(() => expect(bridge.subscriberCount('notes-changed')).toBe(1));
    bridge.deliver('notes-changed', '');
    expect(notify).toHaveBeenCalledTimes(1);

    unmount();
    expect(engine.stopped).toBe(true);
    expect(engine.listeners.size).toBe(0);
    expect(accountClient.listeners.size).toBe(accountListeners);
  });
});
