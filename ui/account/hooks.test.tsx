import { cleanup, render } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge } from '../host/testing/fakeBridge';
import { accountClient } from './client';
import { useAccountInit } from './hooks';

function Board({ changes, onApplied = () => undefined }: { changes: unknown[]; onApplied?: () => void }) {
  useAccountInit('quillet', [], changes, onApplied, { syncPrefs: false });
  return null;
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.hostBridge;
});

describe('useAccountInit', () => {
  it('starts the client once inside the host and reports later changes of the list only', async () => {
    const bridge = installFakeBridge(async () => null);
    const init = vi.spyOn(accountClient, 'init');
    const notify = vi.spyOn(accountClient, 'notifyLocalChange').mockImplementation(() => undefined);
    const { rerender } = render(
      <StrictMode>
        <Board changes={['a', 1]} />
      </StrictMode>,
    );
    expect(init).toHaveBeenCalledTimes(1);
    expect(init.mock.calls[0]![0]).toMatchObject({ appId: 'quillet', keys: [], syncPrefs: false });
    await accountClient.ready;
    expect(bridge.invoke).toHaveBeenCalledWith('vt_account_get_secret', { appId: 'quillet' }, undefined);
    expect(accountClient.getState()).toEqual({ status: 'signed-out' });
    expect(notify).not.toHaveBeenCalled();

    rerender(
      <StrictMode>
        <Board changes={['a', 1]} />
      </StrictMode>,
    );
    expect(notify).not.toHaveBeenCalled();
    rerender(
      <StrictMode>
        <Board changes={['a', 2]} />
      </StrictMode>,
    );
    expect(notify).toHaveBeenCalledTimes(1);
    expect(init).toHaveBeenCalledTimes(1);
  });

  it('does nothing without the host', () => {
    const init = vi.spyOn(accountClient, 'init');
    render(<Board changes={[]} />);
    expect(init).not.toHaveBeenCalled();
  });
});
