// Runs a note window's saves by the rules of saveSchedule.ts: owns the one timer and the save on its way.
import type { Note } from '../notes/model';
import { answered, changed, NOTHING_UNSAVED, saveDueAt, sent, type SaveState } from './saveSchedule';

export interface SaverParts {
  // The note with every change so far, or null when there is none to store.
  take: () => Note | null;
  send: (note: Note) => Promise<void>;
  // False once the note's deletion has started.
  mayStore: () => boolean;
  // The reason the last save failed, or null once a save is stored.
  failed: (reason: string | null) => void;
  now?: () => number;
}

// Native commands fail with their error text; anything else with its message.
export function failureReason(failure: unknown): string {
  const text = typeof failure === 'string' ? failure : failure instanceof Error ? failure.message : String(failure);
  return text.trim().replace(/\.$/, '') || 'unknown error';
}

export class NoteSaver {
  private state: SaveState = NOTHING_UNSAVED;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private flight: Promise<void> | null = null;
  private readonly now: () => number;

  constructor(private readonly parts: SaverParts) {
    this.now = parts.now ?? (() => performance.now());
  }

  changed(immediate: boolean): void {
    if (!this.parts.mayStore()) return;
    this.state = changed(this.state, this.now(), immediate);
    this.arm();
  }

  // Changes not yet sent wait for their save.
  pending(): boolean {
    return this.state.firstUnsentAt !== null;
  }

  // Saves the current note once the save on its way is answered; rejects as that save does.
  async saveNow(): Promise<void> {
    while (this.flight) await this.flight;
    this.stopTimer();
    await this.run();
  }

  // The page is going: no answer can be waited for, so this save goes out beside one on its way.
  saveOnUnload(): void {
    this.stopTimer();
    void this.run().catch(() => undefined);
  }

  // Nothing more is sent until the next change; a save on its way is still answered.
  cancel(): void {
    this.stopTimer();
    this.state = { ...NOTHING_UNSAVED, sending: this.state.sending };
  }

  private stopTimer(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
  }

  private arm(): void {
    this.stopTimer();
    const due = saveDueAt(this.state);
    if (due === null) return;
    const wait = due - this.now();
    if (wait <= 0) {
      void this.run().catch(() => undefined);
      return;
    }
    this.timer = setTimeout(
      () => {
        this.timer = undefined;
        void this.run().catch(() => undefined);
      },
      wait,
    );
  }

  private run(): Promise<void> {
    const reading = this.now();
    const note = this.parts.mayStore() ? this.parts.take() : null;
    if (!note) {
      this.state = { ...NOTHING_UNSAVED, sending: this.state.sending };
      this.parts.failed(null);
      return Promise.resolve();
    }
    this.state = sent(this.state, this.now() - reading);
    const flight = this.parts.send(note).then(
      () => this.settle(true, null),
      (failure: unknown) => {
        this.settle(false, failure);
        throw failure;
      },
    );
    const settled = flight.catch(() => undefined);
    this.flight = settled;
    void settled.then(() => {
      if (this.flight === settled) this.flight = null;
    });
    return flight;
  }

  private settle(stored: boolean, failure: unknown): void {
    this.state = answered(this.state, this.now(), stored);
    this.parts.failed(stored ? null : failureReason(failure));
    this.arm();
  }
}
