// The text shown for a failed update install, whatever shape the failure came in.

export const UPDATE_FAILED_TEXT = 'The update could not be installed.';

const MESSAGE_MEMBERS = ['message', 'error', 'msg', 'reason'] as const;

function isFilled(value: unknown): value is string {
  return typeof value === 'string' && value.trim() !== '';
}

function jsonText(value: object): string | null {
  try {
    const text = JSON.stringify(value);
    return typeof text === 'string' && text !== '{}' && text !== 'null' ? text : null;
  } catch {
    // Circular or otherwise not serialisable.
    return null;
  }
}

function plainText(value: object): string | null {
  try {
    const text = String(value);
    return text !== '' && text !== '[object Object]' ? text : null;
  } catch {
    return null;
  }
}

export function updateErrorText(failure: unknown): string {
  if (failure instanceof Error && isFilled(failure.message)) return failure.message;
  if (isFilled(failure)) return failure;
  if (typeof failure === 'object' && failure !== null) {
    const members = failure as Record<string, unknown>;
    for (const name of MESSAGE_MEMBERS) {
      const value = members[name];
      if (isFilled(value)) return value;
    }
    return jsonText(failure) ?? plainText(failure) ?? UPDATE_FAILED_TEXT;
  }
  return UPDATE_FAILED_TEXT;
}
