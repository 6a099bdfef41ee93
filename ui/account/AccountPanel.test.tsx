import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';

import { ACCOUNT_ORIGIN } from '../settings';
import { AccountPanel } from './AccountPanel';
import { accountClient } from './client';
import { Testbed } from './testing/accountTestbed';

const BOARD_TEXTS = {
  appName: 'Quillet',
  syncs: 'your notes (text, checklists, tags, colours and ink)',
  staysLocal:
    'Everything is encrypted on this computer before it is sent. Window positions stay on each computer. Signed out, your notes never leave this computer.',
};
const SIGNING_IN_TEXT = 'Finish signing in with your passkey in the browser window that just opened, then come back here.';

const bed = new Testbed();
let onClose: Mock<() => void>;
let openExternal: Mock<(url: string) => void>;

beforeAll(() => bed.start());
afterAll(() => bed.stop());
beforeEach(async () => {
  bed.reset();
  // The page's one client starts each test signed out.
  accountClient.secret = null;
  accountClient.access = null;
  accountClient.set({ status: 'signed-out' });
  await bed.initClient(accountClient);
  onClose = vi.fn<() => void>();
  openExternal = vi.fn<(url: string) => void>();
});
afterEach(async () => {
  cleanup();
  // A sign-in left waiting ends before the next test starts.
  accountClient.cancel();
  await expect.poll(() => accountClient.getState().status).not.toBe('signing-in');
});

function renderPanel(extra: Partial<Parameters<typeof AccountPanel>[0]> = {}) {
  return render(<AccountPanel {...BOARD_TEXTS} onClose={onClose} openExternal={openExternal} {...extra} />);
}

const button = (name: string) => screen.getByRole('button', { name });
const statusText = () => screen.queryByRole('status')?.textContent ?? null;
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

// Each of these waits spans a key derivation at full strength, which takes seconds on a loaded machine.
const DERIVING = { timeout: 15_000 };

describe('signed out', () => {
  it('shows the board texts joined without extra spaces', () => {
    renderPanel();
    expect(screen.getByRole('dialog').getAttribute('aria-labelledby')).toBe('vt-account-title');
    expect(screen.getByRole('heading').textContent).toBe('Sign in to Vantorel');
    expect(
      screen.getByText(
        'Optional and free. Quillet works fully without an account. Signing in keeps your notes (text, checklists, tags, colours and ink) in step with your other computers. Everything is encrypted on this computer before it is sent. Window positions stay on each computer. Signed out, your notes never leave this computer.',
      ),
    ).toBeTruthy();
    expect(
      screen.getByText('You sign in with a passkey (Touch ID, Windows Hello, or your phone). There is no password.').className,
    ).toBe('vt-account-meta');
    expect(statusText()).toBeNull();
  });

  it.each([
    ['"Not now"', () => fireEvent.click(button('Not now'))],
    ['the close button', () => fireEvent.click(button('Close'))],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['a press on the backdrop', () => fireEvent.mouseDown(document.querySelector('.vt-account-backdrop')!)],
  ])('%s closes the dialog', (_name, act) => {
    renderPanel();
    act();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('a press inside the card, other keys, and Escape once the dialog has gone do not close it', () => {
    renderPanel();
    fireEvent.mouseDown(screen.getByRole('dialog'));
    fireEvent.mouseDown(screen.getByRole('heading'));
    fireEvent.keyDown(window, { key: 'Enter' });
    cleanup();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('signing in', () => {
  it.each([
    ['cancelled: back to signing in, nothing shown', 'cancel', null],
    ['ended by the listener deadline: "timeout" shown', 'timeout', 'timeout'],
  ])('%s', async (_name, act, shown) => {
    bed.browser = 'stay';
    renderPanel();
    fireEvent.click(button('Sign in with a passkey…'));
    await screen.findByText(SIGNING_IN_TEXT);
    await expect.poll(() => bed.listeners.length).toBe(1);
    if (act === 'cancel') fireEvent.click(button('Cancel'));
    else bed.listeners[0]!.timeout();
    await screen.findByRole('button', { name: 'Sign in with a passkey…' });
    await waitFor(() => expect(statusText()).toBe(shown));
    expect(screen.queryByText(SIGNING_IN_TEXT)).toBeNull();
  });
});

describe('signed in', () => {
  it('walks through setup, the synced view, a reset key and unlocking', async () => {
    renderPanel();
    fireEvent.click(button('Sign in with a passkey…'));
    // Setup: the 8-character rule and the repeat field.
    await screen.findByText(/^Choose a sync passphrase\. Quillet encrypts your settings/);
    expect(screen.getByRole('heading').textContent).toBe('Signed in as Test User');
    expect(document.activeElement).toBe(screen.getByLabelText('Sync passphrase'));
    const submit = () => button('Turn on encrypted sync') as HTMLButtonElement;
    type('Sync passphrase', 'seven77');
    type('Type the sync passphrase again', 'seven77');
    expect(submit().disabled).toBe(true);
    type('Sync passphrase', 'eight888');
    expect(submit().disabled).toBe(false);
    fireEvent.click(submit());
    expect(statusText()).toBe("The two passphrases don't match.");
    expect(bed.requests('/api/vault').filter((line) => line.startsWith('PUT'))).toEqual([]);
    type('Type the sync passphrase again', 'eight888');
    fireEvent.click(submit());
    expect(button('Working…')).toBeTruthy();
    await waitFor(() => expect(statusText()).toBe('Encrypted sync is on.'), DERIVING);

    // Synced view.
    expect(
      screen.getByText(
        `Quillet keeps ${BOARD_TEXTS.syncs} in step with your other computers, end-to-end encrypted. ${BOARD_TEXTS.staysLocal}`,
      ),
    ).toBeTruthy();
    expect(screen.getByText('Not synced yet.')).toBeTruthy();
    fireEvent.click(button('Manage account…'));
    expect(openExternal).toHaveBeenCalledWith(ACCOUNT_ORIGIN);

    // The sync engine drops the key; the dialog opened again shows the locked form with the client's message.
    await accountClient.vaultMismatch('Encrypted sync was reset. Enter your sync passphrase again.');
    cleanup();
    renderPanel();
    const unlock = (await screen.findByRole('button', { name: 'Unlock sync' })) as HTMLButtonElement;
    expect(statusText()).toBe('Encrypted sync was reset. Enter your sync passphrase again.');
    expect(screen.queryByLabelText('Type the sync passphrase again')).toBeNull();
    expect(unlock.disabled).toBe(true);
    type('Sync passphrase', 'x');
    expect(unlock.disabled).toBe(false);
    fireEvent.click(unlock);
    await waitFor(() => expect(statusText()).toBe("That passphrase doesn't match. Try again."), DERIVING);
    expect((screen.getByLabelText('Sync passphrase') as HTMLInputElement).value).toBe('x');
    type('Sync passphrase', 'eight888');
    fireEvent.click(button('Unlock sync'));
    await waitFor(() => expect(statusText()).toBe('Encrypted sync is on.'), DERIVING);
    expect(screen.getByRole('button', { name: 'Sync now' })).toBeTruthy();
    // Three derivations, each of which may use its whole wait.
  }, 3 * DERIVING.timeout + 5_000);

  it('"Sync now" without network shows the offline texts; the board\'s own action replaces it', async () => {
    await accountClient.signIn();
    await accountClient.store({ ...accountClient.secret!, vaultKey: 'a2V5', vaultId: 'v1' });
    accountClient.signedIn();
    const { rerender } = renderPanel();
    accountClient.access = null;
    bed.service.controls.failNext({ drop: true, path: '/api/token' });
    fireEvent.click(button('Sync now'));
    await waitFor(() => expect(statusText()).toBe("You're offline. Settings will sync when you're back online."));
    expect(screen.getByText("Offline. Changes will sync when you're back online.")).toBeTruthy();

    const onSyncNow = vi.fn(async () => undefined);
    rerender(
      <AccountPanel
        {...BOARD_TEXTS}
        onClose={onClose}
        openExternal={openExternal}
        extra={<div>sync panel</div>}
        onSyncNow={onSyncNow}
      />,
    );
    expect(screen.getByText('sync panel')).toBeTruthy();
    expect(screen.queryByText("Offline. Changes will sync when you're back online.")).toBeNull();
    fireEvent.click(button('Sync now'));
    await waitFor(() => expect(statusText()).toBeNull());
    expect(onSyncNow).toHaveBeenCalledTimes(1);
  });

  it('"Sign out" returns to the signed-out view', async () => {
    await accountClient.signIn();
    renderPanel();
    fireEvent.click(button('Sign out'));
    await screen.findByText('Sign in to Vantorel');
    expect(bed.keychain.size).toBe(0);
  });
});
