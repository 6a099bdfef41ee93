// The board's account button, sync chip and account dialog, with a stand-in for the page's sync engine.
import { cleanup, render, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { accountClient } from '../account/client';
import type { AccountState } from '../account/types';
import { loadDialogModule, loadEventModule, loadWindowModule } from '../host';
import { click, settle } from '../note-window/testing/viewActions';
import type { NotesSyncEngine } from '../sync/engine';
import { syncInfo } from '../sync/testing/sampleSyncInfo';
import { SIGNED_OUT_SYNC_INFO, type SyncInfo } from '../sync/types';
import { BoardView } from './BoardView';
import { installBoardHost } from './testing/fakeBoardHost';

// Publishes what a test hands it; a pass ends "synced" at once.
class FakeEngine {
  info: SyncInfo;
  listeners = new Set<(info: SyncInfo) => void>();
  start = vi.fn();
  stop = vi.fn();
  notifyChange = vi.fn();
  online = vi.fn(async () => undefined);
  setEnabled = vi.fn(async (_on: boolean) => undefined);
  syncNow = vi.fn(async (_forced?: boolean) => this.publish({ ...this.info, status: 'synced', lastSync: Date.now() }));

  constructor(info: SyncInfo) {
    this.info = info;
  }

  getInfo() {
    return this.info;
  }

  subscribe(listener: (info: SyncInfo) => void) {
    this.listeners.add(listener);
    listener(this.info);
    return () => void this.listeners.delete(listener);
  }

  publish(info: SyncInfo) {
    this.info = info;
    for (const listener of this.listeners) listener(info);
  }
}

const page = vi.hoisted(() => ({ engine: null as unknown }));
vi.mock('../sync/pageEngine', () => ({ getNotesSyncEngine: () => page.engine as NotesSyncEngine | null }));

beforeAll(async () => {
  await Promise.all([loadDialogModule(), loadEventModule(), loadWindowModule()]);
});

beforeEach(() => {
  page.engine = null;
  accountClient.secret = null;
  accountClient.set({ status: 'signed-out' });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.hostBridge;
});

const SIGNED_IN: AccountState = { status: 'signed-in', displayName: 'Ann', vault: 'ready' };

async function openBoard() {
  render(
    <StrictMode>
      <BoardView />
    </StrictMode>,
  );
  await settle();
}

const button = (name: string) => screen.getByRole('button', { name });
const chip = () => document.querySelector<HTMLButtonElement>('.sync-chip');
const dialogHeading = () => screen.queryByRole('dialog')?.querySelector('h2')?.textContent ?? null;

describe('board account and sync widgets', () => {
  it('starts the account client first; signed out it shows the "Account" button, no chip, and opens the panel', async () => {
    const host = installBoardHost();
    page.engine = new FakeEngine(SIGNED_OUT_SYNC_INFO);
    await openBoard();
    const startUp = host.calls.filter(([cmd]) => ['vt_account_get_secret', 'list_notes', 'get_layout'].includes(cmd));
    expect(startUp[0]).toEqual(['vt_account_get_secret', { appId: 'quillet' }]);
    expect(startUp.length).toBeGreaterThan(2);
    // Strict mode mounts twice; the client is still initialised once.
    expect(startUp.filter(([cmd]) => cmd === 'vt_account_get_secret')).toHaveLength(1);
    expect(chip()).toBeNull();
    const headerButtons = [...document.querySelectorAll('.board-top > button, .board-top > .menu-wrap > button')];
    expect(headerButtons.map((item) => item.textContent).slice(-3)).toEqual(['Import ▾', 'Account', 'About']);
    const account = button('Account');
    expect([account.className, account.title]).toEqual(['btn ghost', 'Optional Vantorel account']);

    await click(account);
    expect(dialogHeading()).toBe('Sign in to Vantorel');
    await click(button('Close'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('without the host gives the panel no sync panel, and "Sync now" syncs the account alone', async () => {
    accountClient.set(SIGNED_IN);
    const syncAccount = vi.spyOn(accountClient, 'syncNow').mockResolvedValue(undefined);
    await openBoard();
    expect(chip()).toBeNull();
    await click(button('Account'));
    expect(dialogHeading()).toBe('Signed in as Ann');
    expect(document.querySelector('.sync-panel')).toBeNull();
    expect(screen.getByText('Not synced yet.')).toBeTruthy();
    await click(button('Sync now'));
    expect(syncAccount).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('status').textContent).toBe('Settings are up to date.');
  });

  it('with an engine the chip opens the panel with the sync panel, and "Sync now" forces a pass each time', async () => {
    installBoardHost();
    accountClient.set(SIGNED_IN);
    const engine = new FakeEngine(syncInfo('error', { pending: 2, message: 'Sync failed.' }));
    page.engine = engine;
    await openBoard();
    expect(chip()!.textContent).toBe('Sync problem · 2 waiting');

    await click(chip()!);
    expect(dialogHeading()).toBe('Signed in as Ann');
    const panel = document.querySelector('.sync-panel')!;
    expect(panel.querySelector('strong')!.textContent).toBe('Notes sync: Sync problem.');
    expect(screen.queryByText('Not synced yet.')).toBeNull();

    await click(button('Sync now'));
    expect(chip()!.textContent).toBe('Synced');
    expect(document.querySelector('.sync-panel strong')!.textContent).toBe('Notes sync: Synced.');
    // Right after a pass that succeeded, the next press still forces one.
    await click(button('Sync now'));
    expect(engine.syncNow.mock.calls).toEqual([[true], [true]]);
    expect(screen.queryByRole('status')).toBeNull();

    await click(screen.getByRole('checkbox', { name: 'Sync my notes on this computer' }));
    expect(engine.setEnabled.mock.calls).toEqual([[false]]);
    await click(button('Close'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
