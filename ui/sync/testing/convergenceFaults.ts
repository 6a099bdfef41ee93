// Faults that the convergence runner can add to its script. Records mode: a hostile peer's authentic
// records around notes the model cannot use, and ok push answers without results. Blob mode:
// interleaved writers, one computer's whole pass landing between another's read and write.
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

  // In records mode one push in four gets an ok answer without results, the records not passed on; in
  // blob mode the held computer's write waits until it is released.
  async request(side: number, random: () => number, options: RequestInit | undefined, send: () => Promise<Response>) {
    if (this.cutting && options?.method === 'POST' && random() < 0.25) return new Response('{}', { status: 200 });
    if (this.options.blob && options?.method === 'PUT' && side === this.holdWriter) {
      this.holdWriter = -1;
      const released = new Promise<void>((resolve) => (this.release = resolve));
      this.writerHeld?.();
      await released;
    }
    return send();
  }

  // Takes some steps of the script: true when it did.
  async step(step: FaultStep): Promise<boolean> {
    const roll = step.random();
    // A save landing inside the held pass would be one more edit sent from both sides, the loss below.
    if (this.options.blob && roll < 0.1) return step.withoutMidPassSaves(() => this.interleave(step));
    if (!this.options.blob && roll < 0.06) {
      await this.plant(step.random, step.time());
      return true;
    }
    return false;
  }

  // A reads the blob, B makes a whole pass, then A writes. Both first sync, and each then writes a new
  // note: two computers that both send an edit of one note this way lose one edit, which no rule of a
  // format without version parents can prevent.
  private async interleave({ random, sides, online, pass, create }: FaultStep): Promise<boolean> {
    const a = Math.floor(random() * sides);
    const b = (a + 1 + Math.floor(random() * (sides - 1))) % sides;
    if (!online(a) || !online(b)) return false;
    await pass(a, true);
    await pass(b, true);
    await create(a);
    await create(b);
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
