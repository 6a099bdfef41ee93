// The words that the sync chip and the sync panel show for a `SyncInfo`.
import { lastSyncedText } from '../account/lastSynced';
import type { SyncInfo, SyncStatus } from './types';

export const SYNC_STATUS_LABELS: Record<SyncStatus, string> = {
  'signed-out': '',
  'needs-setup': 'Finish sync setup',
  off: 'Sync off',
  synced: 'Synced',
  syncing: 'Syncing…',
  offline: 'Offline',
  error: 'Sync problem',
};

const SYNC_CHIP_DEFAULT_TITLE = 'Notes sync (end-to-end encrypted)';
export const SYNC_TOGGLE_TEXT = 'Sync my notes on this computer';
const LIMITED_TEXT =
  'The sync server only has room for a small set of notes right now (about 16 KB, no big ink). A server update will lift that.';

// While changes are going out or are all out, a waiting count would only flicker.
export function chipPendingText(info: SyncInfo): string {
  if (info.pending <= 0 || info.status === 'synced' || info.status === 'syncing') return '';
  return ` · ${info.pending} waiting`;
}

export const chipTitle = (info: SyncInfo): string => info.message || SYNC_CHIP_DEFAULT_TITLE;

export const panelHeading = (info: SyncInfo): string => `Notes sync: ${SYNC_STATUS_LABELS[info.status] || 'Not signed in'}.`;

// The sentence after the heading, or the empty text.
export function panelDetail(info: SyncInfo): string {
  if (info.status === 'synced' && info.lastSync !== undefined) return lastSyncedText(info.lastSync);
  if (info.status === 'offline') return "Your notes are saved here and will sync when you're back online.";
  if (info.status === 'off') return 'Your notes stay on this computer only.';
  return '';
}

// The small lines under the heading, in order.
export function panelNotes(info: SyncInfo): string[] {
  const lines: string[] = [];
  if (info.message && info.status !== 'offline') lines.push(info.message);
  if (info.mode === 'limited' && info.status === 'synced') lines.push(LIMITED_TEXT);
  if (info.tooLarge > 0) {
    const verb = info.tooLarge === 1 ? ' is' : 's are';
    lines.push(`${info.tooLarge} note${verb} too large to sync and stay on this computer only.`);
  }
  if (info.unreadable) {
    const notes = info.unreadable === 1 ? 'note' : 'notes';
    lines.push(`${info.unreadable} ${notes} from your other computers could not be read.`);
  }
  if (info.pending > 0 && info.status !== 'synced') {
    lines.push(`${info.pending} change${info.pending === 1 ? '' : 's'} waiting to sync.`);
  }
  return lines;
}
