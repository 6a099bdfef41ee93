// The client's error kinds; the sync tests for OfflineError by kind.

export class OfflineError extends Error {
  constructor() {
    super('Offline');
    this.name = 'OfflineError';
  }
}

export class PassphraseError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'PassphraseError';
  }
}

export type StatusError = Error & { status: number };

export function statusError(message: string, status: number): StatusError {
  return Object.assign(new Error(message), { status });
}

export function hasStatus(error: unknown, status: number): boolean {
  return typeof error === 'object' && error !== null && (error as { status?: unknown }).status === status;
}

// The text of a failure: its message for an error object, else the value as text.
export function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
