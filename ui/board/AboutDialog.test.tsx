import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';

import { installFakeBridge } from '../host/testing/fakeBridge';
import { PUBLISHER_SITE_LABEL, PUBLISHER_SITE_URL } from '../shell/shell';
import { AboutDialog } from './AboutDialog';

let onClose: Mock<() => void>;

beforeEach(() => {
  onClose = vi.fn<() => void>();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.hostBridge;
});

describe('AboutDialog', () => {
  it('shows the identity texts in order', () => {
    const { container } = render(<AboutDialog onClose={onClose} />);
    const box = screen.getByRole('dialog');
    expect(box.getAttribute('aria-labelledby')).toBe('about-title');
    expect(box.getAttribute('aria-modal')).toBe('true');
    expect(container.querySelector('.modal-backdrop')?.getAttribute('role')).toBe('presentation');
    const icon = box.querySelector('img');
    expect([icon?.getAttribute('src'), icon?.getAttribute('width'), icon?.getAttribute('alt')]).toEqual([
      '/quillet-icon.png',
      '56',
      '',
    ]);
    expect(screen.getByRole('heading').id).toBe('about-title');
    const lines = [...box.querySelectorAll('h2, p, .btn')].map((node) => [node.className, node.textContent]);
    expect(lines).toEqual([
      ['', 'Quillet'],
      ['muted', 'Version 0.1.4'],
      ['', 'Made by Corvanta LLC.'],
      ['muted', 'Part of the Corvanta family of apps.'],
      ['strong', '© 2026 Corvanta LLC. All rights reserved.'],
      ['', PUBLISHER_SITE_LABEL],
      ['btn', 'Close'],
    ]);
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' }), 1],
    ['a click on the backdrop', () => fireEvent.click(document.querySelector('.modal-backdrop')!), 1],
    ['Close', () => fireEvent.click(screen.getByRole('button', { name: 'Close' })), 1],
    ['a click inside the box', () => fireEvent.click(screen.getByRole('heading')), 0],
    ['another key', () => fireEvent.keyDown(window, { key: 'Enter' }), 0],
  ])('%s', (_name, act, calls) => {
    render(<AboutDialog onClose={onClose} />);
    act();
    expect(onClose).toHaveBeenCalledTimes(calls);
  });

  it('stops listening for Escape once it is gone', () => {
    const { unmount } = render(<AboutDialog onClose={onClose} />);
    unmount();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    ['inside the host: the default browser', 'host', true],
    ['the host refuses: a new tab', 'refusing host', false],
    ['outside the host: a new tab', 'no host', false],
  ] as const)('the link, %s', async (_name, host, viaHost) => {
    const bridge =
      host === 'no host'
        ? null
        : installFakeBridge(async () => {
            if (host === 'refusing host') throw `Not allowed to open url ${PUBLISHER_SITE_URL}`;
            return null;
          });
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    render(<AboutDialog onClose={onClose} />);
    fireEvent.click(screen.getByRole('button', { name: PUBLISHER_SITE_LABEL }));
    if (bridge) {
      await waitFor(() => expect(bridge.invoke).toHaveBeenCalled());
      expect(bridge.invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: PUBLISHER_SITE_URL }, undefined);
    }
    // Lets the click's handler run to its end before looking at the page's window-open.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(open.mock.calls).toEqual(viaHost ? [] : [[PUBLISHER_SITE_URL, '_blank', 'noopener,noreferrer']]);
    expect(onClose).not.toHaveBeenCalled();
  });
});
