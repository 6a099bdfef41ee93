// The engine's bookkeeping in local storage: read once at construction, written whole after each step.
import { randomBase64Url } from '../account/base64url';
import type { KeyValueStorage } from '../account/types';
import type { BackendKind, SyncEntry } from './types';
import { DEVICE_ID_BYTES } from './versionClock';

export const SYNC_STATE_KEY = 'quillet.sync.v1';

export interface SyncState {
  cursor: string;
  entries: Record<string, SyncEntry>;
  enabled: boolean;
  // This bookkeeping's own id in version clocks, and the count of its last push: a fresh state is a
  // new computer to the others, so no count is ever given twice under one id.
  device: string;
  pushes: number;
  userId?: string;
  vaultId?: string;
  mode?: BackendKind;
  lastSync?: number;
}

export function emptySyncState(enabled = true): SyncState {
  return { cursor: '0', entries: {}, enabled, device: randomBase64Url(DEVICE_ID_BYTES), pushes: 0 };
}

// Storage that cannot be read, or holds no usable state, gives a fresh one.
export function loadSyncState(storage: KeyValueStorage): SyncState {
  try {
    const stored: unknown = JSON.parse(storage.getItem(SYNC_STATE_KEY) ?? 'null');
    // Entries that are missing or no map would fail every pass; they count as none kept.
    if (!isObject(stored) || !isObject(stored.entries)) return emptySyncState();
    const state = orderedState({ ...emptySyncState(), ...(stored as Partial<SyncState>) });
    // Bookkeeping without its own id or count gets a new id.
    if (typeof stored.device !== 'string' || !Number.isSafeInteger(stored.pushes)) {
      const { device, pushes } = emptySyncState();
      return { ...state, device, pushes };
    }
    return state;
  } catch {
    return emptySyncState();
  }
}

// A storage that cannot be written leaves the state in memory only.
export function saveSyncState(storage: KeyValueStorage, state: SyncState): void {
  try {
    storage.setItem(SYNC_STATE_KEY, JSON.stringify(orderedState(state)));
  } catch {
    // Kept in memory; the next save tries again.
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function orderedState(state: SyncState): SyncState {
  const ordered: SyncState = {
    cursor: state.cursor,
    entries: state.entries,
    enabled: state.enabled,
    device: state.device,
    pushes: state.pushes,
  };
  if (state.userId !== undefined) ordered.userId = state.userId;
  if (state.vaultId !== undefined) ordered.vaultId = state.vaultId;
  if (state.mode !== undefined) ordered.mode = state.mode;
  if (state.lastSync !== undefined) ordered.lastSync = state.lastSync;
  return ordered;
}
