// The updater and process wrappers against a fake bridge: what goes on the wire and what comes back.
import { afterEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, type FakeBridge } from './testing/fakeBridge';
import { checkForUpdate, installUpdate, restartApp, type UpdateInfo, type UpdateProgress } from './index';

const OFFER: UpdateInfo = {
  rid: 3,
  currentVersion: '0.1.4',
  version: '0.2.0',
  date: null,
  body: 'Fixes',
  rawJson: { version: '0.2.0' },
};

const PROGRESS: UpdateProgress[] = [
  { event: 'Started', data: { contentLength: 10 } },
  { event: 'Progress', data: { chunkLength: 6 } },
  { event: 'Progress', data: { chunkLength: 4 } },
  { event: 'Finished' },
];

afterEach(() => {
  delete window.hostBridge;
});

describe('checkForUpdate and restartApp', () => {
  it.each([
    ['an offer', () => checkForUpdate(), 'plugin:updater|check', {}, OFFER],
    ['nothing newer', () => checkForUpdate(), 'plugin:updater|check', {}, null],
    ['restart', () => restartApp(), 'plugin:process|restart', undefined, undefined],
  ] as const)('%s', async (_name, call, cmd, args, answer) => {
    const bridge = installFakeBridge(async () => answer ?? null);
    await expect(call()).resolves.toEqual(answer);
    expect(bridge.invoke).toHaveBeenCalledWith(cmd, args, undefined);
  });

  it('rejects with the host error text unchanged', async () => {
    installFakeBridge(() => Promise.reject('The update feed could not be read.'));
    await expect(checkForUpdate()).rejects.toBe('The update feed could not be read.');
  });
});

describe('installUpdate', () => {
  // The fake host sends every progress event on the name it was given, then answers.
  function hostSendingProgress(failure?: string): { bridge: FakeBridge; names: string[] } {
    const names: string[] = [];
    const bridge = installFakeBridge(async (cmd, args) => {
      expect(cmd).toBe('plugin:updater|download_and_install');
      const { rid, event } = args as { rid: number; event: string };
      expect(rid).toBe(OFFER.rid);
      names.push(event);
      for (const payload of PROGRESS) bridge.deliver(event, payload);
      if (failure !== undefined) throw failure;
      return null;
    });
    return { bridge, names };
  }

  it.each([
    ['success', undefined],
    ['failure', 'signature verification failed'],
  ])('forwards progress in order and unlistens after %s', async (_name, failure) => {
    const { bridge, names } = hostSendingProgress(failure);
    const seen: UpdateProgress[] = [];
    const outcome = installUpdate(OFFER, (progress) => seen.push(progress));
    if (failure === undefined) await expect(outcome).resolves.toBeUndefined();
    else await expect(outcome).rejects.toBe(failure);
    expect(seen).toEqual(PROGRESS);
    expect(names.map((name) => bridge.subscriberCount(name))).toEqual([0]);
    expect(bridge.unlisten).toHaveBeenCalledTimes(1);
  });

  it('uses a fresh event name per call so calls do not hear each other', async () => {
    const { names } = hostSendingProgress();
    const first = vi.fn();
    const second = vi.fn();
    await Promise.all([installUpdate(OFFER, first), installUpdate(OFFER, second)]);
    expect(new Set(names).size).toBe(2);
    expect(first).toHaveBeenCalledTimes(PROGRESS.length);
    expect(second).toHaveBeenCalledTimes(PROGRESS.length);
  });
});
