import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, type FakeBridge } from '../host/testing/fakeBridge';
import type { InvokeArgs, UpdateInfo, UpdateProgress } from '../host';
import { UpdateDialog } from './UpdateDialog';

const OFFER: UpdateInfo = {
  rid: 1,
  currentVersion: '0.1.4',
  version: '0.2.0',
  date: '2026-12-01T00:00:00Z',
  body: 'Faster <b>sync</b>',
  rawJson: {},
};

// Each host command waits until the test answers it, so every state between steps can be seen.
interface PendingCall {
  cmd: string;
  args?: InvokeArgs;
  resolve: (value: unknown) => void;
  reject: (failure: unknown) => void;
}

let calls: PendingCall[];
let bridge: FakeBridge;

function installHost() {
  bridge = installFakeBridge(
    (cmd, args) => new Promise((resolve, reject) => calls.push({ cmd, args, resolve, reject })),
  );
}

async function answer(cmd: string, outcome: { value?: unknown; failure?: unknown }) {
  await waitFor(() => expect(calls.some((call) => call.cmd === cmd)).toBe(true));
  const index = calls.findIndex((call) => call.cmd === cmd);
  const call = calls.splice(index, 1)[0]!;
  await act(async () => {
    if ('failure' in outcome) call.reject(outcome.failure);
    else call.resolve(outcome.value ?? null);
  });
}

function progress(message: UpdateProgress) {
  const { event } = calls.find((call) => call.cmd === 'plugin:updater|download_and_install')!.args as {
    event: string;
  };
  act(() => bridge.deliver(event, message));
}

async function showOffer(offer: UpdateInfo = OFFER, onBeforeRelaunch?: () => boolean | Promise<boolean>) {
  installHost();
  const view = render(<UpdateDialog onBeforeRelaunch={onBeforeRelaunch} />);
  await answer('plugin:updater|check', { value: offer });
  return view;
}

const texts = () => [...screen.getByRole('dialog').querySelectorAll('h2, p')].map((node) => node.textContent);
const buttons = () =>
  screen.getAllByRole('button').map((button) => [button.textContent, (button as HTMLButtonElement).disabled]);
const statusLine = () => screen.queryByText(/…$/, { selector: 'p' })?.textContent ?? null;

async function startInstall() {
  fireEvent.click(screen.getByRole('button', { name: 'Install update' }));
  await waitFor(() => expect(calls.some((call) => call.cmd === 'plugin:updater|download_and_install')).toBe(true));
}

beforeEach(() => {
  calls = [];
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.hostBridge;
});

describe('the check', () => {
  it.each([
    ['nothing newer', { value: null }],
    ['a failed check, silently', { failure: 'The update feed could not be read.' }],
  ])('%s shows nothing', async (_name, outcome) => {
    const logged = vi.spyOn(console, 'error');
    installHost();
    const { container } = render(<UpdateDialog />);
    await answer('plugin:updater|check', outcome);
    expect(container.innerHTML).toBe('');
    expect(logged).not.toHaveBeenCalled();
  });

  it('drops an answer that arrives after unmounting', async () => {
    installHost();
    const { unmount, container } = render(<UpdateDialog />);
    unmount();
    await answer('plugin:updater|check', { value: OFFER });
    expect(container.innerHTML).toBe('');
  });

  it('makes no check without the host', async () => {
    const { container } = render(<UpdateDialog />);
    installHost();
    await act(async () => undefined);
    expect(bridge.invoke).not.toHaveBeenCalled();
    expect(container.innerHTML).toBe('');
  });
});

describe('the offer', () => {
  const OFFERED = ['Update available', 'Quillet 0.2.0 is ready to install.'];

  it.each([
    ['with notes, as plain text', OFFER, [...OFFERED, 'Faster <b>sync</b>']],
    ['without notes', { ...OFFER, body: null }, OFFERED],
    ['with empty notes', { ...OFFER, body: '' }, OFFERED],
  ])('%s', async (_name, offer, shown) => {
    const { container } = await showOffer(offer);
    const box = screen.getByRole('dialog');
    expect([box.getAttribute('aria-labelledby'), box.getAttribute('aria-modal')]).toEqual(['update-title', 'true']);
    expect(screen.getByRole('heading').id).toBe('update-title');
    expect(texts()).toEqual(shown);
    expect(buttons()).toEqual([
      ['Install update', false],
      ['Later', false],
    ]);
    // It comes unasked: a key meant for something else puts it off rather than restart the program.
    expect(document.activeElement?.textContent).toBe('Later');
    // Neither the backdrop nor Escape closes it.
    fireEvent.click(container.querySelector('.modal-backdrop')!);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).not.toBeNull();
  });

  it('"Later" hides it', async () => {
    const { container } = await showOffer();
    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    expect(container.innerHTML).toBe('');
  });
});

describe('the install', () => {
  it('shows each step, then restarts', async () => {
    await showOffer();
    await startInstall();
    expect(buttons()).toEqual([['Installing…', true]]);
    expect(statusLine()).toBeNull();
    const steps: [UpdateProgress, string][] = [
      [{ event: 'Started', data: { contentLength: 10 } }, 'Downloading…'],
      [{ event: 'Progress', data: { chunkLength: 10 } }, 'Downloading…'],
      [{ event: 'Finished' }, 'Installing…'],
    ];
    for (const [message, status] of steps) {
      progress(message);
      expect(screen.getByText(status, { selector: 'p' })).toBeTruthy();
    }
    await answer('plugin:updater|download_and_install', { value: null });
    expect(screen.getByText('Restarting…', { selector: 'p' })).toBeTruthy();
    await answer('plugin:process|restart', { value: null });
    expect(buttons()).toEqual([['Installing…', true]]);
  });

  it.each([
    ['a failed download', 'plugin:updater|download_and_install', 'bad signature', 'bad signature'],
    ['a failed restart', 'plugin:process|restart', '  ', 'The update could not be installed.'],
  ])('%s shows the error and offers again', async (_name, failingCmd, failure, shown) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await showOffer();
    await startInstall();
    progress({ event: 'Started', data: {} });
    if (failingCmd === 'plugin:process|restart') await answer('plugin:updater|download_and_install', { value: null });
    await answer(failingCmd, { failure });
    expect(screen.getByText(shown, { selector: 'p' }).className).toBe('update-error');
    expect(statusLine()).toBeNull();
    expect(buttons()).toEqual([
      ['Install update', false],
      ['Later', false],
    ]);
    expect(logged).toHaveBeenCalledWith('Update install failed:', failure);
    // A new attempt clears the old error.
    await startInstall();
    expect(screen.queryByText(shown, { selector: 'p' })).toBeNull();
  });

  it.each([
    ['false', () => false, null],
    ['a promise of false', () => Promise.resolve(false), null],
    ['a failure', () => Promise.reject(new Error('busy')), 'busy'],
  ])('onBeforeRelaunch answering %s returns to the offer without restarting', async (_name, beforeRelaunch, error) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await showOffer(OFFER, beforeRelaunch);
    await startInstall();
    await answer('plugin:updater|download_and_install', { value: null });
    expect(statusLine()).toBeNull();
    expect(screen.queryByText(/.+/, { selector: '.update-error' })?.textContent ?? null).toBe(error);
    expect(buttons()).toEqual([
      ['Install update', false],
      ['Later', false],
    ]);
    expect(vi.mocked(bridge.invoke).mock.calls.map(([cmd]) => cmd)).not.toContain('plugin:process|restart');
  });

  it('restarts when onBeforeRelaunch answers true', async () => {
    const onBeforeRelaunch = vi.fn(async () => true);
    await showOffer(OFFER, onBeforeRelaunch);
    await startInstall();
    await answer('plugin:updater|download_and_install', { value: null });
    await answer('plugin:process|restart', { value: null });
    expect(onBeforeRelaunch).toHaveBeenCalledTimes(1);
  });
});
