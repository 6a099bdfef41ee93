// Faults that the convergence runner can add to its script: two computers editing one note while one
// push is held until the other's whole pass is over (a slow upload; in blob mode a read before the
// other's write and a write after it); a deletion against an edit from a clock behind, unseen by the
// deleting computer. Records mode also: a hostile peer's authentic records around notes the model
// cannot use, and ok push answers without results.
import type { AccountService } from '../../../tools/account-service/service';
import type { AccountClient } from '../../account/client';
import { jsonRequest } from '../syncHttp';
import type { SyncContext, SyncInfo } from '../types';
import { MALFORMED_INK, sealedRecord } from './hostilePeer';

export interface FaultOptions {
  blob: boolean;
}

// What the runner hands the faults for one step; computers by their index.
export interface FaultStep {
  random: () => number;
  sides: number;
  time: () => number;
  online: (side: number) => boolean;
  pass: (side: number, forced: boolean) => Promise<void>;
  // Writes a new note on that computer.
  create: (side: number) => Promise<void>;
  // Edits that note (or any note) on that computer: the note's id, or null when it holds none.
  edit: (side: number, id?: string) => Promise<string | null>;
  // Deletes the note on that computer: false when it holds none of that id.
  remove: (side: number, id: string) => Promise<boolean>;
  // That computer's clock now.
  clock: (side: number) => number;
  // A note that both computers hold, or null.
  shared: (a: number, b: number) => string | null;
  // Runs the steps with no local saves landing inside passes.
  withoutMidPassSaves: <T>(run: () => Promise<T>) => Promise<T>;
}

export class ConvergenceFaults {
  private planted = 0;
  private cutting: boolean;
  private appId = '';
  // The computer whose next blob write waits, and what releases it.
  private holdWriter = -1;
  private writerHeld: (() => void) | null = null;
  private release: (() => void) | null = null;

  constructor(
    private readonly service: AccountService,
    private readonly client: AccountClient,
    private readonly options: FaultOptions,
  ) {
    this.cutting = !options.blob;
  }

  begin(appId: string): void {
    this.appId = appId;
    // Without the records API the engines fall back to blob mode.
    if (this.options.blob) this.service.controls.failNext({ status: 404, path: `/api/records/${appId}`, count: 'all' });
  }

  // The script is over: answers come whole again, so that the computers can settle.
  calm(): void {
    this.cutting = false;
  }

  end(): void {
    this.service.controls.clearFailures();
  }

  // In records mode one push in four gets an ok answer without results, the records not passed on;
  // the held computer's push (a records POST, a blob PUT) waits until it is released.
  async request(side: number, random: () => number, options: RequestInit | undefined, send: () => Promise<Response>) {
    const push = options?.method === (this.options.blob ? 'PUT' : 'POST');
    if (push && side === this.holdWriter) {
      this.holdWriter = -1;
      const released = new Promise<void>((resolve) => (this.release = resolve));
      this.writerHeld?.();
      await released;
      return send();
    }
    if (this.cutting && options?.method === 'POST' && random() < 0.25) return new Response('{}', { status: 200 });
    return send();
  }

  // Takes some steps of the script: true when it did. A save landing inside a held pass would make
  // the scene another one: none lands there.
  async step(step: FaultStep): Promise<boolean> {
    const roll = step.random();
    if (roll < 0.08) return step.withoutMidPassSaves(() => this.interleave(step));
    if (roll < 0.14) return step.withoutMidPassSaves(() => this.deleteAgainstEdit(step));
    if (!this.options.blob && roll < 0.2) {
      await this.plant(step.random, step.time());
      return true;
    }
    return false;
  }

  // Two computers in step edit one note; A's push is held while B makes a whole pass, pull and push,
  // and lands after it (a slow upload; in blob mode a read before B's write and a write after it).
  private async interleave(step: FaultStep): Promise<boolean> {
    const { random, sides, online, pass, create, edit } = step;
    const a = Math.floor(random() * sides);
    const b = (a + 1 + Math.floor(random() * (sides - 1))) % sides;
    if (!online(a) || !online(b)) return false;
    await pass(a, true);
    await pass(b, true);
    const id = step.shared(a, b);
    if (id === null) {
      await create(a);
      await create(b);
    } else {
      await edit(a, id);
      await edit(b, id);
    }
    this.holdWriter = a;
    const held = new Promise<void>((resolve) => (this.writerHeld = resolve));
    const first = pass(a, false);
    await Promise.race([held, first]);
    await pass(b, false);
    this.release?.();
    this.release = null;
    this.holdWriter = -1;
    await first;
    return true;
  }

  // A deletes a note that both hold; B, whose clock is behind A's, edits it without having seen the
  // deletion, before or after A's deletion reaches the server.
  private async deleteAgainstEdit(step: FaultStep): Promise<boolean> {
    const { random, sides, online, pass, edit, remove } = step;
    let a = Math.floor(random() * sides);
    let b = (a + 1 + Math.floor(random() * (sides - 1))) % sides;
    if (!online(a) || !online(b)) return false;
    if (step.clock(b) > step.clock(a)) [a, b] = [b, a];
    await pass(a, true);
    await pass(b, true);
    const id = step.shared(a, b);
    if (id === null || !(await remove(a, id))) return false;
    if (random() < 0.5) {
      await pass(a, false);
      await edit(b, id);
      await pass(b, false);
    } else {
      await edit(b, id);
      await pass(b, false);
      await pass(a, false);
    }
    return true;
  }

  // Under ids that no computer writes, so that nothing the script wrote depends on them.
  private async plant(random: () => number, time: number): Promise<void> {
    const context = this.client.syncContext() as SyncContext;
    const id = `h${++this.planted}`;
    const strokes = MALFORMED_INK[Math.floor(random() * MALFORMED_INK.length)]![1];
    const note = { id, html: 'hostile', strokes, createdAt: time, updatedAt: time };
    const record = await sealedRecord({ ...context, appId: this.appId }, id, time, note);
    const answer = await this.client.request(`/api/records/${this.appId}`, jsonRequest('POST', { records: [record] }));
    if (!answer.ok) throw new Error(`planting a record failed: ${answer.status}`);
  }

  // Every computer read every record from the start, so each counts every planted one.
  problems(name: string, info: SyncInfo): string[] {
    const counted = info.unreadable ?? 0;
    return counted === this.planted ? [] : [`${name} counts ${counted} unreadable notes of ${this.planted} planted`];
  }
}
