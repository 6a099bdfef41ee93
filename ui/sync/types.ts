// The shapes that the sync's record format, backends, merge rules and engine exchange.
import type { Note } from '../notes/model';
import type { VersionClock } from './versionClock';

export type { SyncContext } from '../account/types';

// One note's change as it travels; `note` only when not deleted. `clock` only when its writer gave one.
export interface NoteChange {
  id: string;
  updatedAt: number;
  deleted: boolean;
  note?: Note;
  clock?: VersionClock;
}

// One encrypted record as the records API keeps it.
export interface SyncRecord {
  rid: string;
  updatedAt: number;
  vid: string;
  iv: string;
  ct: string;
}

export interface SyncPage {
  records: NoteChange[];
  cursor: string;
  more: boolean;
  // Keys (record ids, or note ids in blob mode) of the page's elements that could not be read, and
  // of those read; each present only when not empty.
  unreadable?: string[];
  read?: string[];
}

export interface PushOutcome {
  stale: string[];
  tooLarge: string[];
}

export type BackendKind = 'records' | 'blob';

export interface SyncBackend {
  readonly kind: BackendKind;
  pull(cursor: string): Promise<SyncPage>;
  push(changes: NoteChange[], now: number): Promise<PushOutcome>;
}

// What this computer last stored, saw locally or received for one note id.
export interface SyncEntry {
  updatedAt: number;
  deleted: boolean;
  hash: string;
  dirty: boolean;
  // Hash of the version this computer last knew the server to hold (sent from here and taken, or
  // received). A pulled record of that version is nothing new, even after the note was edited again.
  base?: string;
  // The version clock of the version `base` names, or of this computer's version once it is pushed.
  clock?: VersionClock;
}

export type MergeApply = null | { kind: 'save'; note: Note } | { kind: 'delete' };

export interface MergeResult {
  entry: SyncEntry;
  apply: MergeApply;
  copy?: Note;
}

export type SyncStatus = 'signed-out' | 'needs-setup' | 'off' | 'synced' | 'syncing' | 'offline' | 'error';

export interface SyncInfo {
  status: SyncStatus;
  enabled: boolean;
  pending: number;
  tooLarge: number;
  // Notes from the other computers that could not be read; present only when some could not.
  unreadable?: number;
  lastSync?: number;
  message?: string;
  mode?: 'records' | 'limited';
}

export const SIGNED_OUT_SYNC_INFO: SyncInfo = { status: 'signed-out', enabled: true, pending: 0, tooLarge: 0 };
