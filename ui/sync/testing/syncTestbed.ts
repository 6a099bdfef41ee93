// For the backend tests: the real local account service (small pages, data in a file so a test can
// plant what no client could send), a signed-in real account client, and notes of a chosen size.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { createAccountService } from '../../../tools/account-service/service';
import type { SavedState } from '../../../tools/account-service/state-file';
import { AccountClient } from '../../account/client';
import type { AccountState } from '../../account/types';
import { APP_ID, Testbed } from '../../account/testing/accountTestbed';
import { createNote, type Note } from '../../notes/model';
import type { SyncAccount } from '../engine';
import { jsonRequest, type SyncRequester } from '../syncHttp';
import type { SyncContext, SyncRecord } from '../types';

export const PAGE_SIZE = 2;

export class SyncTestbed extends Testbed {
  readonly dir = mkdtempSync(join(tmpdir(), 'quillet-sync-'));
  readonly dataFile = join(this.dir, 'service.json');
  client!: AccountClient;
  context!: SyncContext;

  constructor() {
    super();
    this.service = this.newService();
  }

  private newService() {
    return createAccountService({ origins: [window.location.origin], pageSize: PAGE_SIZE, dataFile: this.dataFile });
  }

  override async stop(): Promise<void> {
    await super.stop();
    rmSync(this.dir, { recursive: true, force: true });
  }

  // A fresh service with a vault whose key the test holds: deriving the key from a passphrase is the
  // vault's concern, and its slow key derivation would add nothing here.
  async signIn(): Promise<void> {
    this.reset();
    this.client = new AccountClient();
    await this.initClient(this.client);
    await this.client.signIn();
    const vault = { salt: 'c2FsdA', kdf: { name: 'PBKDF2-SHA256', iterations: 1 }, check: { iv: 'AAAA', ct: 'AAAA' } };
    const answer = await this.client.request('/api/vault', jsonRequest('PUT', vault));
    const { id } = (await answer.json()) as { id: string };
    const key = crypto.getRandomValues(new Uint8Array(32));
    this.context = { userId: 'user-1', appId: APP_ID, vaultId: id, key };
  }

  // The client's requests, with the paths (and queries) it asked for.
  recording(): SyncRequester & { paths: string[] } {
    const paths: string[] = [];
    return {
      paths,
      request: (path, options) => {
        paths.push(`${options?.method ?? 'GET'} ${path}`);
        return this.client.request(path, options);
      },
    };
  }

  // The engine's account: this signed-in client, its vault ready with the test's key, its requests
  // going through `requester`.
  syncAccount(requester: SyncRequester = this.client): SyncAccount {
    const state: AccountState = { status: 'signed-in', displayName: 'Ada', vault: 'ready' };
    return {
      getState: () => state,
      subscribe: (listener) => {
        listener(state);
        return () => undefined;
      },
      request: (path, options) => requester.request(path, options),
      syncContext: () => this.context,
      vaultMismatch: async () => undefined,
    };
  }

  // Adds a record to the stored data while the service is stopped, then serves it again on the same port.
  async plantRecord(record: SyncRecord): Promise<void> {
    await this.service.stop();
    const state = JSON.parse(readFileSync(this.dataFile, 'utf8')) as SavedState;
    const account = state.accounts.find((entry) => entry.userId === this.context.userId)!;
    let stored = account.records.find((entry) => entry.app === APP_ID);
    if (!stored) account.records.push((stored = { app: APP_ID, entries: [] }));
    stored.entries.push({ seq: ++state.seq, record });
    writeFileSync(this.dataFile, JSON.stringify(state));
    this.service = this.newService();
    await this.service.start(Number(new URL(this.origin).port));
  }
}

// Base64url characters from a fixed generator: text that compresses little and always the same way.
let noise = '';
function noiseText(length: number): string {
  let state = 0x2545f491;
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  while (noise.length < length) {
    const chars: string[] = [];
    for (let i = 0; i < 65536; i++) {
      state ^= state << 13;
      state ^= state >>> 17;
      state ^= state << 5;
      chars.push(alphabet[(state >>> 0) % 64]!);
    }
    noise += chars.join('');
  }
  return noise.slice(0, length);
}

export function noteWithHtml(id: string, length: number, updatedAt = 1000): Note {
  return createNote({ id, html: noiseText(length), createdAt: 1, updatedAt });
}

// The html length whose note makes `sizeOf` give exactly `target`; the size grows by about 3/4 of a
// byte per character, with small steps either way from compression.
export function htmlLengthFor(target: number, sizeOf: (length: number) => number): number {
  let length = Math.round((target * 4) / 3);
  for (let i = 0; i < 30; i++) {
    const difference = target - sizeOf(length);
    if (difference === 0) return length;
    if (Math.abs(difference) <= 4) break;
    length += Math.round((difference * 4) / 3);
  }
  for (let step = 1; step < 200; step++) {
    for (const candidate of [length + step, length - step]) if (sizeOf(candidate) === target) return candidate;
  }
  throw new Error(`no note gives ${target}`);
}
