// For the sync engine tests: a hand-driven clock, an in-memory note store and storage, and a
// stand-in account; the engine tests add an in-memory backend.
import { vi } from 'vitest';

import type { AccountState, KeyValueStorage } from '../../account/types';
import type { Note } from '../../notes/model';
import type { NotesSyncEngine, SyncAccount, SyncNotes, SyncTimers } from '../engine';
import type { SyncContext } from '../types';

interface PendingTimer {
  due: number;
  callback: () => void;
}

// Timers fire only when the test moves the clock, in order of due time, each pass settled before the next.
export class ManualClock implements SyncTimers {
  now = 1_000_000;
  private nextId = 1;
  readonly timers = new Map<number, PendingTimer>();

  setTimeout = (callback: () => void, ms: number): unknown => {
    const id = this.nextId++;
    this.timers.set(id, { due: this.now + ms, callback });
    return id;
  };

  clearTimeout = (handle: unknown): void => {
    this.timers.delete(handle as number);
  };

  async advanceTo(target: number, engine: NotesSyncEngine): Promise<void> {
    for (;;) {
      let first: [number, PendingTimer] | null = null;
      for (const entry of this.timers) {
        if (entry[1].due <= target && (!first || entry[1].due < first[1].due)) first = entry;
      }
      if (!first) break;
      this.timers.delete(first[0]);
      this.now = first[1].due;
      first[1].callback();
      await settle(engine);
    }
    this.now = target;
  }

  advance(ms: number, engine: NotesSyncEngine): Promise<void> {
    return this.advanceTo(this.now + ms, engine);
  }
}

export async function settle(engine: NotesSyncEngine): Promise<void> {
  while (engine.running) await engine.running.catch(() => undefined);
}

export class MemoryNotes implements SyncNotes {
  readonly notes = new Map<string, Note>();

  list = async (): Promise<Note[]> => [...this.notes.values()].map((note) => structuredClone(note));

  save = async (note: Note): Promise<void> => {
    this.notes.set(note.id, structuredClone(note));
  };

  remove = async (id: string): Promise<void> => {
    this.notes.delete(id);
  };
}

export class MemoryStorage implements KeyValueStorage {
  readonly values = new Map<string, string>();

  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    this.values.set(key, value);
  }
}

export class FakeAccount implements SyncAccount {
  state: AccountState = { status: 'signed-in', displayName: 'Ada', vault: 'ready' };
  context: SyncContext = { userId: 'u1', appId: 'quillet', vaultId: 'v1', key: new Uint8Array(32) };
  readonly listeners = new Set<(state: AccountState) => void>();
  readonly vaultMismatch = vi.fn(async (_message: string) => undefined);

  getState(): AccountState {
    return this.state;
  }

  subscribe(listener: (state: AccountState) => void): () => void {
    this.listeners.add(listener);
    listener(this.state);
    return () => {
      this.listeners.delete(listener);
    };
  }

  async request(): Promise<Response> {
    throw new Error('The backends are replaced in these tests.');
  }

  syncContext(): SyncContext | null {
    return this.state.status === 'signed-in' && this.state.vault === 'ready' ? this.context : null;
  }

  set(state: AccountState): void {
    this.state = state;
    for (const listener of this.listeners) listener(state);
  }
}
