import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { SyncPanel } from './SyncPanel';
import { syncInfo as info } from './testing/sampleSyncInfo';
import type { SyncInfo } from './types';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function renderPanel(shown: SyncInfo, setEnabled = vi.fn(async (_on: boolean) => undefined)) {
  render(<SyncPanel engine={{ setEnabled }} info={shown} />);
  return setEnabled;
}

const panel = () => document.querySelector('.sync-panel')!;
const firstLine = () => panel().querySelector('p')!;
const metaLines = () => [...panel().querySelectorAll('p.vt-account-meta')].map((line) => line.textContent);
const LAST_SYNC = Date.UTC(2026, 2, 14, 9, 30);

describe('SyncPanel', () => {
  it.each([
    ['signed-out', {}, 'Notes sync: Not signed in.', ''],
    ['synced', {}, 'Notes sync: Synced.', ''],
    [
      'synced',
      { lastSync: LAST_SYNC },
      'Notes sync: Synced.',
      `Last synced ${new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'short' }).format(LAST_SYNC)}.`,
    ],
    ['syncing', { lastSync: LAST_SYNC }, 'Notes sync: Syncing….', ''],
    ['offline', {}, 'Notes sync: Offline.', "Your notes are saved here and will sync when you're back online."],
    ['off', {}, 'Notes sync: Sync off.', 'Your notes stay on this computer only.'],
    ['error', {}, 'Notes sync: Sync problem.', ''],
  ] as const)('opens %s %o with "%s" and then "%s"', (status, fields, strong, detail) => {
    renderPanel(info(status, fields));
    expect(firstLine().querySelector('strong')!.textContent).toBe(strong);
    expect(firstLine().textContent).toBe(`${strong} ${detail}`);
    expect(metaLines()).toEqual([]);
  });

  it.each([
    [info('offline', { message: 'Offline. Changes are saved here.', pending: 2 }), ['2 changes waiting to sync.']],
    [info('error', { message: 'Sync failed.', pending: 1 }), ['Sync failed.', '1 change waiting to sync.']],
    [info('synced', { pending: 3, tooLarge: 1 }), ['1 note is too large to sync and stay on this computer only.']],
    [
      info('needs-setup', { tooLarge: 2, pending: 2 }),
      ['2 notes are too large to sync and stay on this computer only.', '2 changes waiting to sync.'],
    ],
    [
      info('synced', { mode: 'limited', message: 'kept' }),
      [
        'kept',
        'The sync server only has room for a small set of notes right now (about 16 KB, no big ink). A server update will lift that.',
      ],
    ],
    [info('synced', { unreadable: 1 }), ['1 note from your other computers could not be read.']],
    [
      info('error', { unreadable: 2, pending: 1 }),
      ['2 notes from your other computers could not be read.', '1 change waiting to sync.'],
    ],
    [info('error', { mode: 'limited' }), []],
    [info('synced', { mode: 'records' }), []],
  ])('adds the small lines of %o', (shown, lines) => {
    renderPanel(shown);
    expect(metaLines()).toEqual(lines);
  });

  it.each([
    [true, false],
    [false, true],
  ])('a checkbox ticked %s calls setEnabled(%s)', (enabled, next) => {
    const setEnabled = renderPanel(info(enabled ? 'synced' : 'off', { enabled }));
    const toggle = screen.getByRole('checkbox', { name: 'Sync my notes on this computer' }) as HTMLInputElement;
    expect(toggle.closest('label')!.className).toBe('sync-toggle');
    expect(toggle.checked).toBe(enabled);
    fireEvent.click(toggle);
    expect(setEnabled.mock.calls).toEqual([[next]]);
  });

  it('renders again every 30 s while shown and stops when removed', () => {
    vi.useFakeTimers();
    const renders = vi.fn();
    const { unmount } = render(
      <Profiler id="panel" onRender={renders}>
        <SyncPanel engine={{ setEnabled: async () => undefined }} info={info('synced', { lastSync: LAST_SYNC })} />
      </Profiler>,
    );
    expect(renders).toHaveBeenCalledTimes(1);
    const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
    advance(29_999);
    expect(renders).toHaveBeenCalledTimes(1);
    advance(1);
    expect(renders).toHaveBeenCalledTimes(2);
    advance(30_000);
    expect(renders).toHaveBeenCalledTimes(3);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
