import { useState, type FormEvent, type MouseEvent, type ReactNode } from 'react';

import { ACCOUNT_ORIGIN } from '../settings';
import { useEscapeKey } from '../shell/useEscapeKey';
import './accountPanel.css';
import { accountClient } from './client';
import { failureText } from './errors';
import { useAccountState } from './hooks';
import { lastSyncedText } from './lastSynced';
import { openExternalUrl } from './openExternal';
import type { AccountState } from './types';
import { MIN_PASSPHRASE_LENGTH } from './vault';

export interface AccountPanelProps {
  appName: string;
  syncs: string;
  staysLocal: string;
  onClose: () => void;
  extra?: ReactNode;
  onSyncNow?: () => Promise<unknown>;
  openExternal?: (url: string) => unknown;
}

export const OFFLINE_NOTE = "You're offline. Settings will sync when you're back online.";
export const PASSPHRASES_DIFFER = "The two passphrases don't match.";
export const SYNC_ON = 'Encrypted sync is on.';
export const SETTINGS_UP_TO_DATE = 'Settings are up to date.';

function lastSyncedLine(state: AccountState): string {
  if (state.offline) return "Offline. Changes will sync when you're back online.";
  if (state.lastSync) return lastSyncedText(state.lastSync);
  return 'Not synced yet.';
}

export function AccountPanel({
  appName,
  syncs,
  staysLocal,
  onClose,
  extra,
  onSyncNow,
  openExternal = openExternalUrl,
}: AccountPanelProps) {
  const state = useAccountState();
  const [busy, setBusy] = useState(false);
  const [statusNote, setStatusNote] = useState<string | null>(null);
  const [passphrase, setPassphrase] = useState('');
  const [repeat, setRepeat] = useState('');

  useEscapeKey(onClose);

  const runAction = async (action: () => Promise<unknown>, successText?: string) => {
    setBusy(true);
    setStatusNote(null);
    try {
      await action();
      if (successText) setStatusNote(successText);
    } catch (error) {
      const message = failureText(error);
      if (message === 'Offline') setStatusNote(OFFLINE_NOTE);
      else if (message !== 'cancelled') setStatusNote(message);
    } finally {
      setBusy(false);
    }
  };

  const signedIn = state.status === 'signed-in';
  const passphraseMode = signedIn && (state.vault === 'setup' || state.vault === 'locked') ? state.vault : null;

  const manageButton = (
    <button type="button" className="vt-account-secondary" onClick={() => void openExternal(ACCOUNT_ORIGIN)}>
      Manage account…
    </button>
  );
  const signOutButton = (
    <button
      type="button"
      className="vt-account-secondary"
      disabled={busy}
      onClick={() => void runAction(() => accountClient.signOut())}
    >
      Sign out
    </button>
  );

  const submitPassphrase = (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (passphraseMode === 'setup' && passphrase !== repeat) {
      setStatusNote(PASSPHRASES_DIFFER);
      return;
    }
    const operation = passphraseMode === 'setup' ? accountClient.setupPassphrase : accountClient.unlock;
    void runAction(async () => {
      await operation.call(accountClient, passphrase);
      setPassphrase('');
      setRepeat('');
    }, SYNC_ON);
  };

  let view: ReactNode;
  if (passphraseMode) {
    const setup = passphraseMode === 'setup';
    const tooShort = setup ? passphrase.length < MIN_PASSPHRASE_LENGTH : passphrase.length === 0;
    view = (
      <form onSubmit={submitPassphrase}>
        <p>
          {setup
            ? `Choose a sync passphrase. ${appName} encrypts your settings on this computer before they are sent, so only your computers can read them. You'll type it once on each computer. We can't see it or recover it.`
            : "Enter your sync passphrase to turn on encrypted sync on this computer. It's the one you chose on your first computer."}
        </p>
        <input
          type="password"
          className="vt-account-input"
          placeholder="Sync passphrase"
          aria-label="Sync passphrase"
          autoComplete={setup ? 'new-password' : 'current-password'}
          autoFocus
          value={passphrase}
          onChange={(event) => setPassphrase(event.target.value)}
        />
        {setup && (
          <input
            type="password"
            className="vt-account-input"
            placeholder="Type it again"
            aria-label="Type the sync passphrase again"
            autoComplete="new-password"
            value={repeat}
            onChange={(event) => setRepeat(event.target.value)}
          />
        )}
        <p className="vt-account-meta">
          {setup
            ? 'At least 8 characters. A few unrelated words works well.'
            : 'Forgot it? Reset encrypted sync on your account page, then choose a new one.'}
        </p>
        <div className="vt-account-row">
          <button type="submit" className="vt-account-primary" disabled={busy || tooShort}>
            {busy ? 'Working…' : setup ? 'Turn on encrypted sync' : 'Unlock sync'}
          </button>
          {manageButton}
          {signOutButton}
        </div>
      </form>
    );
  } else if (signedIn) {
    view = (
      <>
        <p>{`${appName} keeps ${syncs} in step with your other computers, end-to-end encrypted. ${staysLocal}`}</p>
        {extra ?? <p className="vt-account-meta">{lastSyncedLine(state)}</p>}
        <div className="vt-account-row">
          <button
            type="button"
            className="vt-account-primary"
            disabled={busy}
            onClick={() =>
              void (onSyncNow ? runAction(onSyncNow) : runAction(() => accountClient.syncNow(), SETTINGS_UP_TO_DATE))
            }
          >
            Sync now
          </button>
          {manageButton}
          {signOutButton}
        </div>
      </>
    );
  } else if (state.status === 'signing-in') {
    view = (
      <>
        <p>Finish signing in with your passkey in the browser window that just opened, then come back here.</p>
        <div className="vt-account-row">
          <button type="button" className="vt-account-secondary" onClick={() => accountClient.cancel()}>
            Cancel
          </button>
        </div>
      </>
    );
  } else {
    view = (
      <>
        <p>{`Optional and free. ${appName} works fully without an account. Signing in keeps ${syncs} in step with your other computers. ${staysLocal}`}</p>
        <p className="vt-account-meta">
          You sign in with a passkey (Touch ID, Windows Hello, or your phone). There is no password.
        </p>
        <div className="vt-account-row">
          <button
            type="button"
            className="vt-account-primary"
            disabled={busy}
            onClick={() => void runAction(() => accountClient.signIn())}
          >
            Sign in with a passkey…
          </button>
          <button type="button" className="vt-account-secondary" onClick={onClose}>
            Not now
          </button>
        </div>
      </>
    );
  }

  const note = statusNote || state.message;
  const onBackdropPress = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };

  return (
    <div className="vt-account-backdrop" role="presentation" onMouseDown={onBackdropPress}>
      <div className="vt-account-panel" role="dialog" aria-modal="true" aria-labelledby="vt-account-title">
        <p className="vt-account-eyebrow">Vantorel</p>
        <h2 id="vt-account-title">{signedIn ? `Signed in as ${state.displayName ?? ''}` : 'Sign in to Vantorel'}</h2>
        {view}
        {note && (
          <p className="vt-account-note" role="status">
            {note}
          </p>
        )}
        <button type="button" className="vt-account-close" aria-label="Close" onClick={onClose}>
          ×
        </button>
      </div>
    </div>
  );
}
