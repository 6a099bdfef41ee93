import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import type { Session, SyncRecord, User, VaultInfo } from './store.js';

export interface SavedState {
  version: 1;
  seq: number;
  currentUserId: string;
  users: User[];
  sessions: Session[];
  accounts: {
    userId: string;
    vault: VaultInfo | null;
    records: { app: string; entries: { seq: number; record: SyncRecord }[] }[];
    settings: { app: string; data: unknown }[];
  }[];
}

/** Null when the file does not exist yet; a file that is not ours fails rather than being overwritten. */
export function loadState(path: string): SavedState | null {
  if (!existsSync(path)) return null;
  const text = readFileSync(path, 'utf8');
  let state: Partial<SavedState>;
  try {
    state = JSON.parse(text) as Partial<SavedState>;
  } catch {
    throw new Error(`${path} is not JSON`);
  }
  const arrays = [state.users, state.sessions, state.accounts];
  if (state.version !== 1 || typeof state.seq !== 'number' || !arrays.every(Array.isArray)) {
    throw new Error(`${path} is not an account service data file`);
  }
  return state as SavedState;
}

/** Written whole beside the target and renamed over it, so a crash never leaves half a file. */
export function saveState(path: string, state: SavedState): void {
  const temporary = `${path}.tmp`;
  writeFileSync(temporary, JSON.stringify(state), { mode: 0o600 });
  renameSync(temporary, path);
}
