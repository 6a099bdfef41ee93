// Keeps this computer's notes in step with the user's other computers: one pass at a time, started
// by local changes, the account state, the network and its own timers.
import type { AccountState, KeyValueStorage } from '../account/types';
import type { Note } from '../notes/model';
import { probeSyncBackend } from './backends';
import { resendMissing } from './blobResend';
import { changeHash } from './canonical';
import { VaultMismatchError } from './errors';
import { diffLocalNotes, mergeRemote, type SyncEntries } from './merge';
import { describeFailure } from './syncFailure';
import { emptySyncState, loadSyncState, saveSyncState, type SyncState } from './syncState';
import { trackUnreadable } from './unreadable';
import { withCount, type VersionClock } from './versionClock';
import {
  SIGNED_OUT_SYNC_INFO,
  type MergeResult,
  type NoteChange,
  type SyncBackend,
  type SyncContext,
  type SyncEntry,
  type SyncInfo,
} from './types';

export { SYNC_STATE_KEY, emptySyncState } from './syncState';
export type { SyncState } from './syncState';

export const SYNC_DEBOUNCE_MS = 2500;
export const SYNC_MAX_DELAY_MS = 30000;
export const SYNC_POLL_MS = 300000;
export const SYNC_RETRY_DELAYS_MS = [15000, 30000, 60000, 120000, 300000, 600000] as const;

// What the engine needs of the account client; the real client fits it as it is.
export interface SyncAccount {
  getState(): AccountState;
  subscribe(listener: (state: AccountState) => void): () => void;
  request(path: string, options?: RequestInit): Promise<Response>;
  syncContext(): SyncContext | null;
  vaultMismatch(message: string): Promise<void>;
}

export interface SyncNotes {
  list(): Promise<Note[]>;
  save(note: Note): Promise<void>;
  remove(id: string): Promise<void>;
}

export interface SyncTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface SyncEngineDeps {
  notes: SyncNotes;
  account: SyncAccount;
  storage: KeyValueStorage;
  now?: () => number;
  timers?: SyncTimers;
}

export type SyncInfoListener = (info: SyncInfo) => void;

type InfoPatch = Partial<SyncInfo>;

const PAGE_TIMERS: SyncTimers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

const ignore = () => undefined;

export class NotesSyncEngine {
  deps: SyncEngineDeps;
  state: SyncState;
  info: SyncInfo = SIGNED_OUT_SYNC_INFO;
  listeners = new Set<SyncInfoListener>();
  running: Promise<void> | null = null;
  again = false;
  timer: unknown = null;
  firstDirtyAt = 0;
  poll: unknown = null;
  retries = 0;
  remote: SyncBackend | null = null;
  remoteFor = '';
  tooLargeIds = new Set<string>();
  unreadableIds = new Set<string>();
  seenSignedIn = false;
  unsub: (() => void) | null = null;
  stopped = false;

  constructor(deps: SyncEngineDeps) {
    this.deps = deps;
    this.state = loadSyncState(deps.storage);
    this.setInfo({});
  }

  private get timers(): SyncTimers {
    return this.deps.timers ?? PAGE_TIMERS;
  }

  private now(): number {
    return this.deps.now ? this.deps.now() : Date.now();
  }

  start(): void {
    this.stopped = false;
    this.unsub = this.deps.account.subscribe((state) => this.onAccount(state));
    this.armPoll();
  }

  stop(): void {
    this.stopped = true;
    this.unsub?.();
    this.unsub = null;
    this.clearTimer();
    if (this.poll !== null) this.timers.clearTimeout(this.poll);
    this.poll = null;
  }

  subscribe(listener: SyncInfoListener): () => void {
    this.listeners.add(listener);
    listener(this.info);
    return () => {
      this.listeners.delete(listener);
    };
  }

  getInfo(): SyncInfo {
    return this.info;
  }

  setEnabled(on: boolean): Promise<void> {
    this.state.enabled = on;
    this.save();
    if (on) {
      this.setInfo({});
      return this.syncNow(true).catch(ignore);
    }
    this.clearTimer();
    this.setInfo(this.signedIn() ? { status: 'off', message: undefined } : { message: undefined });
    return Promise.resolve();
  }

  notifyChange(): void {
    if (this.stopped || !this.state.enabled || !this.readyAccount()) return;
    const now = this.now();
    if (!this.firstDirtyAt) this.firstDirtyAt = now;
    this.clearTimer();
    const delay = Math.max(0, Math.min(SYNC_DEBOUNCE_MS, this.firstDirtyAt + SYNC_MAX_DELAY_MS - now));
    this.timer = this.timers.setTimeout(() => {
      this.timer = null;
      this.firstDirtyAt = 0;
      this.syncNow(false).catch(ignore);
    }, delay);
  }

  // A repeat runs with the forced flag of the pass that was running when it was asked for.
  syncNow(forced = true): Promise<void> {
    if (this.running) {
      this.again = true;
      return this.running;
    }
    const run = async () => {
      // Lets `running` be set before anything the pass publishes can ask for another pass.
      await Promise.resolve();
      try {
        do {
          this.again = false;
          await this.runOnce(forced);
        } while (this.again && !this.stopped);
      } finally {
        this.running = null;
      }
    };
    this.running = run();
    return this.running;
  }

  online(): Promise<void> {
    if (this.info.status !== 'offline' && this.info.status !== 'error') return Promise.resolve();
    this.clearTimer();
    return this.syncNow(true).catch(ignore);
  }

  resetForNewVault(): void {
    this.state.cursor = '0';
    this.dropRemote();
    this.markAllDirty();
  }

  async runOnce(forced: boolean): Promise<void> {
    const account = this.deps.account.getState();
    if (account.status !== 'signed-in') return this.setInfo({ status: 'signed-out' });
    if (account.vault !== 'ready') return this.setInfo({ status: 'needs-setup' });
    if (!this.state.enabled) return this.setInfo({ status: 'off' });
    const context = this.deps.account.syncContext();
    if (!context) return this.setInfo({ status: 'needs-setup' });

    // A state without a user or vault (fresh, or reset by a sign-out during a pass) counts as another.
    if (this.state.userId !== context.userId) this.freshState();
    if (this.state.vaultId !== context.vaultId) this.resetForNewVault();
    this.state.userId = context.userId;
    this.state.vaultId = context.vaultId;
    const state = this.state;

    const notes = await this.deps.notes.list();
    if (this.superseded(state)) return;
    const local = new Map(notes.map((note) => [note.id, note]));
    const diff = diffLocalNotes(this.state.entries, notes, this.now());
    if (diff.changed) {
      this.state.entries = diff.entries;
      this.save();
    }

    if (!forced && this.pendingCount() === 0) {
      if (this.info.status === 'syncing') this.setInfo({ status: 'synced' });
      return;
    }
    this.setInfo({ status: 'syncing', message: undefined });
    try {
      const remoteFor = `${context.userId}|${context.vaultId}`;
      let remote = this.remote;
      if (!remote || this.remoteFor !== remoteFor || forced) {
        remote = await probeSyncBackend(this.deps.account, context);
        this.remote = remote;
        this.remoteFor = remoteFor;
      }
      if (this.state.mode !== remote.kind) {
        this.state.mode = remote.kind;
        this.state.cursor = '0';
        this.markAllDirty();
        this.save();
      }
      for (let round = 0; round < 3; round++) {
        await this.pullAll(remote, local);
        // Signed out meanwhile: nothing of this pass goes to whoever signs in next.
        if (this.state !== state) return;
        const stale = await this.pushDirty(remote, local);
        if (stale.length === 0) break;
        await this.pullStale(remote, local, new Set(stale));
        if (this.state !== state) return;
      }
      // After a sign-out the fresh state keeps nothing of this pass.
      if (this.state !== state) return;
      this.state.lastSync = this.now();
      this.retries = 0;
      this.save();
      if (this.superseded(state)) return;
      this.setInfo({ status: 'synced', message: undefined, mode: remote.kind === 'records' ? 'records' : 'limited' });
    } catch (error) {
      // A vault mismatch still concerns the account, whatever happened meanwhile.
      const mismatch = error instanceof VaultMismatchError && this.state === state && this.signedIn();
      if (!mismatch && this.superseded(state)) return;
      await this.fail(error);
    }
  }

  async pullAll(remote: SyncBackend, local: Map<string, Note>): Promise<void> {
    // A pull from the start sees every record again.
    if (this.state.cursor === '0' || remote.kind === 'blob') this.unreadableIds.clear();
    let next = remote.pull(this.state.cursor);
    for (;;) {
      const sent = this.state.cursor;
      const page = await next;
      // The next page downloads while this one is written.
      const more = page.more && page.cursor !== sent;
      if (more) {
        next = remote.pull(page.cursor);
        next.catch(ignore);
      }
      await this.applyPage(page.records, local);
      trackUnreadable(this.unreadableIds, page);
      if (remote.kind === 'blob') this.state.entries = resendMissing(this.state.entries, page);
      this.state.cursor = page.cursor;
      this.save();
      if (!more) return;
    }
  }

  // The server kept newer versions of these notes, which the cursor may already have passed (they
  // can carry an older time than what this computer pulled since): read them again from the start.
  async pullStale(remote: SyncBackend, local: Map<string, Note>, ids: Set<string>): Promise<void> {
    if (remote.kind === 'blob') return this.pullAll(remote, local);
    for (let cursor = '0'; ; ) {
      const page = await remote.pull(cursor);
      await this.applyPage(page.records.filter((change) => ids.has(change.id)), local);
      if (!page.more || page.cursor === cursor) return;
      cursor = page.cursor;
    }
  }

  // A page's writes go to the store together, so its group commit puts them into a few writes
  // instead of one whole-file write per note. Notes unknown at the start of the pass are read again
  // first (only an import could have stored one since); known notes that change are read again just
  // before their writes, in case a window saved one since the pass listed it.
  private async applyPage(changes: NoteChange[], local: Map<string, Note>): Promise<void> {
    const unknown = new Set(
      changes.filter((change) => !local.has(change.id) && !this.state.entries[change.id]).map((change) => change.id),
    );
    if (unknown.size > 0) await this.reread(local, unknown);
    for (const batch of distinctIdRuns(changes)) await this.applyBatch(batch, local, unknown);
  }

  private async applyBatch(changes: NoteChange[], local: Map<string, Note>, unknown: Set<string>): Promise<void> {
    const merge = (change: NoteChange) => ({
      change,
      result: mergeRemote(this.state.entries[change.id], local.get(change.id), change, this.state.device),
    });
    let merged = changes.map(merge);
    const again = new Set<string>();
    for (const { change, result } of merged) {
      if (unknown.has(change.id) || !(result.apply || result.copy)) continue;
      again.add(change.id);
      if (result.copy) again.add(result.copy.id);
    }
    if (again.size > 0) {
      await this.reread(local, again);
      merged = merged.map((item) => (again.has(item.change.id) ? merge(item.change) : item));
    }
    // A conflict copy that is also a change of this run (both computers made the same copy) is
    // written by whichever comes first, and the other is merged with it: one at a time.
    const ids = new Set(changes.map((change) => change.id));
    if (changes.length > 1 && merged.some(({ result }) => result.copy && ids.has(result.copy.id))) {
      for (const change of changes) await this.applyBatch([change], local, unknown);
      return;
    }
    const outcomes = await Promise.allSettled(
      merged.map(({ change, result }) => this.applyMerged(change, result, local)),
    );
    this.save();
    const failed = outcomes.find((outcome) => outcome.status === 'rejected');
    if (failed) throw failed.reason;
  }

  // The entry is stored once the local store holds the outcome, so a failed write changes no bookkeeping.
  // The copy goes first: it may be the only trace of the local version that the remote replaces.
  private async applyMerged(change: NoteChange, result: MergeResult, local: Map<string, Note>): Promise<void> {
    // A note stored under the copy's id is that copy, maybe edited since: it stays as it is.
    const copy = result.copy && !local.has(result.copy.id) ? result.copy : undefined;
    if (copy) await this.deps.notes.save(copy);
    if (result.apply?.kind === 'save') {
      await this.deps.notes.save(result.apply.note);
      local.set(change.id, result.apply.note);
    } else if (result.apply?.kind === 'delete') {
      await this.deps.notes.remove(change.id);
      local.delete(change.id);
    }
    this.state.entries[change.id] = result.entry;
    if (copy) {
      local.set(copy.id, copy);
      this.state.entries[copy.id] = { updatedAt: copy.updatedAt, deleted: false, hash: changeHash(copy), dirty: true };
    }
  }

  // Takes the stored versions of these notes into the pass's map and their entries, as the local diff would.
  private async reread(local: Map<string, Note>, ids: Set<string>): Promise<void> {
    const stored = (await this.deps.notes.list()).filter((note) => ids.has(note.id));
    const entries: SyncEntries = {};
    for (const id of ids) {
      const entry = this.state.entries[id];
      if (entry) entries[id] = entry;
      local.delete(id);
    }
    for (const note of stored) local.set(note.id, note);
    const diff = diffLocalNotes(entries, stored, this.now());
    if (diff.changed) Object.assign(this.state.entries, diff.entries);
  }

  // The note ids that came back stale.
  async pushDirty(remote: SyncBackend, local: Map<string, Note>): Promise<string[]> {
    const changes: NoteChange[] = [];
    const sent = new Map<string, { entry: SyncEntry; clock: VersionClock }>();
    for (const [id, entry] of Object.entries(this.state.entries)) {
      if (!entry.dirty) continue;
      const note = entry.deleted ? undefined : local.get(id);
      if (!entry.deleted && !note) continue;
      // Made on the version the entry knows, and counted as this computer's next push.
      const clock = withCount(entry.clock, this.state.device, ++this.state.pushes);
      changes.push(
        note
          ? { id, updatedAt: note.updatedAt, deleted: false, note, clock }
          : { id, updatedAt: entry.updatedAt, deleted: true, clock },
      );
      sent.set(id, { entry, clock });
    }
    this.tooLargeIds.clear();
    if (changes.length === 0) return [];
    // No count goes out twice, even if the program ends before the answer.
    this.save();
    const outcome = await remote.push(changes, this.now());
    for (const id of outcome.tooLarge) this.tooLargeIds.add(id);
    const stale = new Set(outcome.stale);
    for (const [id, { entry: before, clock }] of sent) {
      const entry = this.state.entries[id];
      if (!entry || this.tooLargeIds.has(id) || stale.has(id)) continue;
      const unchanged =
        entry.updatedAt === before.updatedAt && entry.deleted === before.deleted && entry.hash === before.hash;
      // The server now holds what was sent, even when the note changed again meanwhile. A deletion
      // keeps the version it deleted as its base: that version coming back is no news.
      const base = before.deleted ? before.base : before.hash;
      const pushed: SyncEntry = { ...entry, dirty: entry.dirty && !unchanged, clock };
      if (base === undefined) delete pushed.base;
      else pushed.base = base;
      this.state.entries[id] = pushed;
    }
    this.save();
    return outcome.stale;
  }

  scheduleRetry(): void {
    if (this.stopped || this.timer !== null) return;
    const delay = SYNC_RETRY_DELAYS_MS[Math.min(this.retries, 5)] ?? SYNC_RETRY_DELAYS_MS[5];
    this.retries += 1;
    this.timer = this.timers.setTimeout(() => {
      this.timer = null;
      this.syncNow(false).catch(ignore);
    }, delay);
  }

  onAccount(account: AccountState): void {
    if (account.status === 'signed-in') {
      this.seenSignedIn = true;
    } else if (account.status === 'signed-out' && this.seenSignedIn) {
      this.seenSignedIn = false;
      this.freshState();
      this.save();
    }
    if (account.status !== 'signed-in') {
      this.setInfo({ status: 'signed-out', message: undefined });
    } else if (account.vault !== 'ready') {
      this.setInfo({ status: 'needs-setup', message: undefined });
    } else if (!this.state.enabled) {
      this.setInfo({ status: 'off' });
    } else if (['signed-out', 'needs-setup', 'off'].includes(this.info.status)) {
      this.syncNow(true).catch(ignore);
    }
  }

  pollTick(): void {
    this.poll = null;
    if (this.stopped) return;
    this.syncNow(false).catch(ignore);
    this.armPoll();
  }

  setInfo(patch: InfoPatch): void {
    const info: SyncInfo = {
      status: patch.status ?? this.info.status,
      enabled: this.state.enabled,
      pending: this.pendingCount(),
      tooLarge: this.tooLargeIds.size,
    };
    if (this.unreadableIds.size > 0) info.unreadable = this.unreadableIds.size;
    if (this.state.lastSync !== undefined) info.lastSync = this.state.lastSync;
    const message = 'message' in patch ? patch.message : this.info.message;
    if (message !== undefined) info.message = message;
    const mode = 'mode' in patch ? patch.mode : this.info.mode;
    if (mode !== undefined) info.mode = mode;
    this.info = info;
    for (const listener of this.listeners) listener(info);
  }

  async fail(error: unknown): Promise<void> {
    const failure = describeFailure(error);
    if (failure.vaultMismatch) {
      this.dropRemote();
      try {
        await this.deps.account.vaultMismatch(failure.message);
      } catch {
        // The message below still asks for the passphrase.
      }
    }
    this.setInfo({ status: failure.status, message: failure.message, ...(failure.limited ? { mode: 'limited' } : {}) });
    if (failure.retry) this.scheduleRetry();
  }

  // A sign-out, a locked vault or sync switched off while the pass awaited: what they published stands.
  private superseded(state: SyncState): boolean {
    return this.state !== state || !this.state.enabled || !this.readyAccount();
  }

  private signedIn(): boolean {
    return this.deps.account.getState().status === 'signed-in';
  }

  private readyAccount(): boolean {
    const account = this.deps.account.getState();
    return account.status === 'signed-in' && account.vault === 'ready';
  }

  private pendingCount(): number {
    return Object.values(this.state.entries).filter((entry) => entry.dirty).length;
  }

  private markAllDirty(): void {
    const entries: Record<string, SyncEntry> = {};
    for (const [id, entry] of Object.entries(this.state.entries)) entries[id] = { ...entry, dirty: true };
    this.state.entries = entries;
  }

  private freshState(): void {
    this.state = emptySyncState(this.state.enabled);
    this.dropRemote();
  }

  private dropRemote(): void {
    this.remote = null;
    this.remoteFor = '';
  }

  private clearTimer(): void {
    if (this.timer !== null) this.timers.clearTimeout(this.timer);
    this.timer = null;
  }

  private armPoll(): void {
    if (this.poll !== null) this.timers.clearTimeout(this.poll);
    this.poll = this.timers.setTimeout(() => this.pollTick(), SYNC_POLL_MS);
  }

  private save(): void {
    saveSyncState(this.deps.storage, this.state);
  }
}

// The changes cut into runs in which no note comes twice, so each run can be merged up front.
function distinctIdRuns(changes: NoteChange[]): NoteChange[][] {
  const runs: NoteChange[][] = [];
  let run: NoteChange[] = [];
  let ids = new Set<string>();
  for (const change of changes) {
    if (ids.has(change.id)) {
      runs.push(run);
      run = [];
      ids = new Set();
    }
    run.push(change);
    ids.add(change.id);
  }
  if (run.length > 0) runs.push(run);
  return runs;
}
